// Diagnostic dumps of the option object: every value field, the private block and one option-table row.
#include <cinttypes>
#include <cstddef>
#include <cstring>
#include "common/opt/optdisp.h"
#include "common/ut/hvrc.h"

// Writes the option object in readable form to a stream given by the caller, without using the
// trace. The values record is driven by a table: optPrintOptions walks dumpFields, and dumpField
// uses the offset and kind of each row to fetch and format one field. Masks and enumerations in
// the private block and in option-table rows are turned into names by small bit tables. The
// functions keep no state between calls, and the stream stays open for the caller to close.
static const char trSrcFile[] = "optdump.cpp";

namespace {

// How a field of the values record is shown.
enum dumpKind_t {
    // The kind decides how many bytes are read, so it has to match the declared type of the field.
    // DK_I32 on a two-byte field would also take in the two bytes that follow it and print a wrong
    // number.
    DK_I32, DK_U32, DK_I16, DK_U16, DK_U8, DK_BOOL, DK_CHAR, DK_TEXT, DK_TEXTPTR, DK_TEXTPTRS,
    // DK_PTR shows just an address, DK_TEXTPTR the string behind one pointer and DK_TEXTPTRS an
    // array of such pointers. DK_SECRET tells whether there is a value without showing it.
    DK_PTR, DK_MC, DK_BYTES, DK_SECRET
};

// One row of the dump table. A new field in clientOptions appears in the dump only once it has a
// row here, and the rows are printed in table order.
struct dumpField_t {
    // Printed as the label and padded to 18 characters; a longer name is not cut but pushes its
    // value to the right.
    const char *name;
    // Byte distance from the start of clientOptions, taken with offsetof, so it follows the
    // structure when fields move.
    size_t offset;
    dumpKind_t kind;
    // Read only for inline text, pointer arrays and raw bytes, where it bounds the output. For the
    // other kinds the width comes from the type named in dumpField, so a wrong kind is not caught
    // by a correct size.
    size_t size;
};

// Every field of clientOptions, in its order.
const dumpField_t dumpFields[] = {
    {"optObjP", offsetof(clientOptions, optObjP), DK_PTR, sizeof(clientOptions::optObjP)},
    {"adminpromptnl", offsetof(clientOptions, adminpromptnl), DK_I32, sizeof(clientOptions::adminpromptnl)},
    {"afsbackupmntpnt", offsetof(clientOptions, afsbackupmntpnt), DK_BOOL, sizeof(clientOptions::afsbackupmntpnt)},
    {"allowwildcardch", offsetof(clientOptions, allowwildcardch), DK_I32, sizeof(clientOptions::allowwildcardch)},
    {"archiveserver", offsetof(clientOptions, archiveserver), DK_TEXT, sizeof(clientOptions::archiveserver)},
    {"backupeventlog", offsetof(clientOptions, backupeventlog), DK_BOOL, sizeof(clientOptions::backupeventlog)},
    {"backupregistry", offsetof(clientOptions, backupregistry), DK_BOOL, sizeof(clientOptions::backupregistry)},
    {"backupserver", offsetof(clientOptions, backupserver), DK_TEXT, sizeof(clientOptions::backupserver)},
    {"books", offsetof(clientOptions, books), DK_TEXT, sizeof(clientOptions::books)},
    {"changingretries", offsetof(clientOptions, changingretries), DK_I32, sizeof(clientOptions::changingretries)},
    {"checkthresholds", offsetof(clientOptions, checkthresholds), DK_I32, sizeof(clientOptions::checkthresholds)},
    {"clientuse", offsetof(clientOptions, clientuse), DK_TEXT, sizeof(clientOptions::clientuse)},
    {"commmethod", offsetof(clientOptions, commmethod), DK_I32, sizeof(clientOptions::commmethod)},
    {"commrestartduration", offsetof(clientOptions, commrestartduration), DK_U16, sizeof(clientOptions::commrestartduration)},
    {"commrestartinterval", offsetof(clientOptions, commrestartinterval), DK_U16, sizeof(clientOptions::commrestartinterval)},
    {"comport", offsetof(clientOptions, comport), DK_U16, sizeof(clientOptions::comport)},
    {"compressalways", offsetof(clientOptions, compressalways), DK_BOOL, sizeof(clientOptions::compressalways)},
    {"compression", offsetof(clientOptions, compression), DK_BOOL, sizeof(clientOptions::compression)},
    {"confirmbtwdataverb", offsetof(clientOptions, confirmbtwdataverb), DK_U16, sizeof(clientOptions::confirmbtwdataverb)},
    {"confirmfilesize", offsetof(clientOptions, confirmfilesize), DK_I32, sizeof(clientOptions::confirmfilesize)},
    {"cpicbuffersize", offsetof(clientOptions, cpicbuffersize), DK_I32, sizeof(clientOptions::cpicbuffersize)},
    {"cpicmodename", offsetof(clientOptions, cpicmodename), DK_TEXT, sizeof(clientOptions::cpicmodename)},
    {"dateformat", offsetof(clientOptions, dateformat), DK_I32, sizeof(clientOptions::dateformat)},
    {"defaultserver", offsetof(clientOptions, defaultserver), DK_TEXT, sizeof(clientOptions::defaultserver)},
    {"dfsbackupmntpnt", offsetof(clientOptions, dfsbackupmntpnt), DK_BOOL, sizeof(clientOptions::dfsbackupmntpnt)},
    {"dfsinclexcl", offsetof(clientOptions, dfsinclexcl), DK_TEXTPTR, sizeof(clientOptions::dfsinclexcl)},
    {"dialmode", offsetof(clientOptions, dialmode), DK_U16, sizeof(clientOptions::dialmode)},
    {"dotdircheck", offsetof(clientOptions, dotdircheck), DK_BOOL, sizeof(clientOptions::dotdircheck)},
    {"hvkcdefaultcommand", offsetof(clientOptions, hvkcdefaultcommand), DK_TEXT, sizeof(clientOptions::hvkcdefaultcommand)},
    {"dtespeed", offsetof(clientOptions, dtespeed), DK_U16, sizeof(clientOptions::dtespeed)},
    {"editor", offsetof(clientOptions, editor), DK_BOOL, sizeof(clientOptions::editor)},
    {"endtxnwait", offsetof(clientOptions, endtxnwait), DK_I32, sizeof(clientOptions::endtxnwait)},
    {"errorlogname", offsetof(clientOptions, errorlogname), DK_TEXT, sizeof(clientOptions::errorlogname)},
    {"errorlogretention", offsetof(clientOptions, errorlogretention), DK_U16, sizeof(clientOptions::errorlogretention)},
    {"errorprog", offsetof(clientOptions, errorprog), DK_TEXT, sizeof(clientOptions::errorprog)},
    {"eventbackupdir", offsetof(clientOptions, eventbackupdir), DK_TEXTPTR, sizeof(clientOptions::eventbackupdir)},
    {"eventlogging", offsetof(clientOptions, eventlogging), DK_BOOL, sizeof(clientOptions::eventlogging)},
    {"eventrestoredir", offsetof(clientOptions, eventrestoredir), DK_TEXTPTR, sizeof(clientOptions::eventrestoredir)},
    {"fastquerybackup", offsetof(clientOptions, fastquerybackup), DK_I32, sizeof(clientOptions::fastquerybackup)},
    {"filterfs", offsetof(clientOptions, filterfs), DK_BOOL, sizeof(clientOptions::filterfs)},
    {"followsymbolic", offsetof(clientOptions, followsymbolic), DK_I32, sizeof(clientOptions::followsymbolic)},
    {"fromnode", offsetof(clientOptions, fromnode), DK_TEXT, sizeof(clientOptions::fromnode)},
    {"fromowner", offsetof(clientOptions, fromowner), DK_TEXT, sizeof(clientOptions::fromowner)},
    {"groups", offsetof(clientOptions, groups), DK_TEXTPTR, sizeof(clientOptions::groups)},
    {"guifilesysinfo", offsetof(clientOptions, guifilesysinfo), DK_BOOL, sizeof(clientOptions::guifilesysinfo)},
    {"guitreeviewafterbackup", offsetof(clientOptions, guitreeviewafterbackup), DK_BOOL, sizeof(clientOptions::guitreeviewafterbackup)},
    {"httpport", offsetof(clientOptions, httpport), DK_I32, sizeof(clientOptions::httpport)},
    {"httpsport", offsetof(clientOptions, httpsport), DK_I32, sizeof(clientOptions::httpsport)},
    {"icssname", offsetof(clientOptions, icssname), DK_TEXT, sizeof(clientOptions::icssname)},
    {"inclexcl", offsetof(clientOptions, inclexcl), DK_TEXTPTR, sizeof(clientOptions::inclexcl)},
    {"ipxbuffersize", offsetof(clientOptions, ipxbuffersize), DK_U32, sizeof(clientOptions::ipxbuffersize)},
    {"ipxserveraddress", offsetof(clientOptions, ipxserveraddress), DK_TEXT, sizeof(clientOptions::ipxserveraddress)},
    {"ipxsocketText", offsetof(clientOptions, ipxsocketText), DK_TEXT, sizeof(clientOptions::ipxsocketText)},
    {"kernelmessages", offsetof(clientOptions, kernelmessages), DK_BOOL, sizeof(clientOptions::kernelmessages)},
    {"lanadapter", offsetof(clientOptions, lanadapter), DK_I32, sizeof(clientOptions::lanadapter)},
    {"language", offsetof(clientOptions, language), DK_TEXT, sizeof(clientOptions::language)},
    {"logo", offsetof(clientOptions, logo), DK_BOOL, sizeof(clientOptions::logo)},
    {"largecommbuffers", offsetof(clientOptions, largecommbuffers), DK_BOOL, sizeof(clientOptions::largecommbuffers)},
    {"nodeName", offsetof(clientOptions, nodeName), DK_TEXT, sizeof(clientOptions::nodeName)},
    {"mailprog", offsetof(clientOptions, mailprog), DK_TEXT, sizeof(clientOptions::mailprog)},
    {"makesparsefile", offsetof(clientOptions, makesparsefile), DK_BOOL, sizeof(clientOptions::makesparsefile)},
    {"matchallchar", offsetof(clientOptions, matchallchar), DK_CHAR, sizeof(clientOptions::matchallchar)},
    {"matchonechar", offsetof(clientOptions, matchonechar), DK_CHAR, sizeof(clientOptions::matchonechar)},
    {"maxcmdretries", offsetof(clientOptions, maxcmdretries), DK_I16, sizeof(clientOptions::maxcmdretries)},
    {"maxrecalldaemons", offsetof(clientOptions, maxrecalldaemons), DK_I32, sizeof(clientOptions::maxrecalldaemons)},
    {"maxreconcileproc", offsetof(clientOptions, maxreconcileproc), DK_I32, sizeof(clientOptions::maxreconcileproc)},
    {"maxthresholdproc", offsetof(clientOptions, maxthresholdproc), DK_I32, sizeof(clientOptions::maxthresholdproc)},
    {"memoryefficientbackup", offsetof(clientOptions, memoryefficientbackup), DK_BOOL, sizeof(clientOptions::memoryefficientbackup)},
    {"migfileexpiration", offsetof(clientOptions, migfileexpiration), DK_I32, sizeof(clientOptions::migfileexpiration)},
    {"migrateserver", offsetof(clientOptions, migrateserver), DK_TEXT, sizeof(clientOptions::migrateserver)},
    {"minmigfilesize", offsetof(clientOptions, minmigfilesize), DK_U32, sizeof(clientOptions::minmigfilesize)},
    {"minrecalldaemons", offsetof(clientOptions, minrecalldaemons), DK_I32, sizeof(clientOptions::minrecalldaemons)},
    {"modemtype", offsetof(clientOptions, modemtype), DK_TEXT, sizeof(clientOptions::modemtype)},
    {"namedpipename", offsetof(clientOptions, namedpipename), DK_TEXT, sizeof(clientOptions::namedpipename)},
    {"netbiosbuffersize", offsetof(clientOptions, netbiosbuffersize), DK_I32, sizeof(clientOptions::netbiosbuffersize)},
    {"netbiosname", offsetof(clientOptions, netbiosname), DK_TEXT, sizeof(clientOptions::netbiosname)},
    {"netbiosservername", offsetof(clientOptions, netbiosservername), DK_TEXT, sizeof(clientOptions::netbiosservername)},
    {"netbiostimeout", offsetof(clientOptions, netbiostimeout), DK_I32, sizeof(clientOptions::netbiostimeout)},
    {"nfstimeout", offsetof(clientOptions, nfstimeout), DK_I32, sizeof(clientOptions::nfstimeout)},
    {"numberformat", offsetof(clientOptions, numberformat), DK_I32, sizeof(clientOptions::numberformat)},
    {"nwignorecompressbit", offsetof(clientOptions, nwignorecompressbit), DK_BOOL, sizeof(clientOptions::nwignorecompressbit)},
    {"nwpwfile", offsetof(clientOptions, nwpwfile), DK_BOOL, sizeof(clientOptions::nwpwfile)},
    {"nwuser", offsetof(clientOptions, nwuser), DK_PTR, sizeof(clientOptions::nwuser)},
    {"nwwaitonerror", offsetof(clientOptions, nwwaitonerror), DK_BOOL, sizeof(clientOptions::nwwaitonerror)},
    {"optionformat", offsetof(clientOptions, optionformat), DK_I32, sizeof(clientOptions::optionformat)},
    {"optfile", offsetof(clientOptions, optfile), DK_TEXT, sizeof(clientOptions::optfile)},
    {"overlaprecall", offsetof(clientOptions, overlaprecall), DK_BOOL, sizeof(clientOptions::overlaprecall)},
    {"partnerluname", offsetof(clientOptions, partnerluname), DK_TEXT, sizeof(clientOptions::partnerluname)},
    {"curVerifier", offsetof(clientOptions, curVerifier), DK_SECRET, sizeof(clientOptions::curVerifier)},
    {"passwordaccess", offsetof(clientOptions, passwordaccess), DK_I32, sizeof(clientOptions::passwordaccess)},
    {"hv_pw", offsetof(clientOptions, hv_pw), DK_TEXT, sizeof(clientOptions::hv_pw)},
    {"phonenumber", offsetof(clientOptions, phonenumber), DK_TEXT, sizeof(clientOptions::phonenumber)},
    {"postnschedulecmd", offsetof(clientOptions, postnschedulecmd), DK_TEXT, sizeof(clientOptions::postnschedulecmd)},
    {"postschedulecmd", offsetof(clientOptions, postschedulecmd), DK_TEXT, sizeof(clientOptions::postschedulecmd)},
    {"prenschedulecmd", offsetof(clientOptions, prenschedulecmd), DK_TEXT, sizeof(clientOptions::prenschedulecmd)},
    {"preschedulecmd", offsetof(clientOptions, preschedulecmd), DK_TEXT, sizeof(clientOptions::preschedulecmd)},
    {"processorutilization", offsetof(clientOptions, processorutilization), DK_I32, sizeof(clientOptions::processorutilization)},
    {"pvmgatewayname", offsetof(clientOptions, pvmgatewayname), DK_TEXT, sizeof(clientOptions::pvmgatewayname)},
    {"pvmhostnode", offsetof(clientOptions, pvmhostnode), DK_TEXT, sizeof(clientOptions::pvmhostnode)},
    {"queryschedperiod", offsetof(clientOptions, queryschedperiod), DK_I16, sizeof(clientOptions::queryschedperiod)},
    {"verbose", offsetof(clientOptions, verbose), DK_I32, sizeof(clientOptions::verbose)},
    {"reconcileinterval", offsetof(clientOptions, reconcileinterval), DK_I32, sizeof(clientOptions::reconcileinterval)},
    {"regbackupdir", offsetof(clientOptions, regbackupdir), DK_TEXTPTR, sizeof(clientOptions::regbackupdir)},
    {"regsavedir", offsetof(clientOptions, regsavedir), DK_TEXTPTR, sizeof(clientOptions::regsavedir)},
    {"replace", offsetof(clientOptions, replace), DK_I32, sizeof(clientOptions::replace)},
    {"restoremigstate", offsetof(clientOptions, restoremigstate), DK_BOOL, sizeof(clientOptions::restoremigstate)},
    {"retryperiod", offsetof(clientOptions, retryperiod), DK_I16, sizeof(clientOptions::retryperiod)},
    {"revokeremoteaccess", offsetof(clientOptions, revokeremoteaccess), DK_U16, sizeof(clientOptions::revokeremoteaccess)},
    {"runasservice", offsetof(clientOptions, runasservice), DK_BOOL, sizeof(clientOptions::runasservice)},
    {"schedcompleteaction", offsetof(clientOptions, schedcompleteaction), DK_U8, sizeof(clientOptions::schedcompleteaction)},
    {"schedlogname", offsetof(clientOptions, schedlogname), DK_TEXT, sizeof(clientOptions::schedlogname)},
    {"schedlogretention", offsetof(clientOptions, schedlogretention), DK_U16, sizeof(clientOptions::schedlogretention)},
    {"schedmode", offsetof(clientOptions, schedmode), DK_I32, sizeof(clientOptions::schedmode)},
    {"schedruns", offsetof(clientOptions, schedruns), DK_U16, sizeof(clientOptions::schedruns)},
    {"scrolllines", offsetof(clientOptions, scrolllines), DK_I32, sizeof(clientOptions::scrolllines)},
    {"scrollprompt", offsetof(clientOptions, scrollprompt), DK_BOOL, sizeof(clientOptions::scrollprompt)},
    {"servername", offsetof(clientOptions, servername), DK_TEXT, sizeof(clientOptions::servername)},
    {"shmport", offsetof(clientOptions, shmport), DK_I32, sizeof(clientOptions::shmport)},
    {"shmqueuename", offsetof(clientOptions, shmqueuename), DK_TEXT, sizeof(clientOptions::shmqueuename)},
    {"skipntpermissions", offsetof(clientOptions, skipntpermissions), DK_BOOL, sizeof(clientOptions::skipntpermissions)},
    {"skipntsecuritycrc", offsetof(clientOptions, skipntsecuritycrc), DK_BOOL, sizeof(clientOptions::skipntsecuritycrc)},
    {"slipdestaddress", offsetof(clientOptions, slipdestaddress), DK_TEXT, sizeof(clientOptions::slipdestaddress)},
    {"sliphostaddress", offsetof(clientOptions, sliphostaddress), DK_TEXT, sizeof(clientOptions::sliphostaddress)},
    {"slipinterface", offsetof(clientOptions, slipinterface), DK_TEXT, sizeof(clientOptions::slipinterface)},
    {"subdir", offsetof(clientOptions, subdir), DK_I32, sizeof(clientOptions::subdir)},
    {"symbolicdestination", offsetof(clientOptions, symbolicdestination), DK_TEXT, sizeof(clientOptions::symbolicdestination)},
    {"tapeprompt", offsetof(clientOptions, tapeprompt), DK_BOOL, sizeof(clientOptions::tapeprompt)},
    {"tcpbuffsize", offsetof(clientOptions, tcpbuffsize), DK_U32, sizeof(clientOptions::tcpbuffsize)},
    {"tcpclientaddress", offsetof(clientOptions, tcpclientaddress), DK_TEXT, sizeof(clientOptions::tcpclientaddress)},
    {"tcpclientport", offsetof(clientOptions, tcpclientport), DK_I32, sizeof(clientOptions::tcpclientport)},
    {"tcpdebug", offsetof(clientOptions, tcpdebug), DK_BOOL, sizeof(clientOptions::tcpdebug)},
    {"tcpnodelay", offsetof(clientOptions, tcpnodelay), DK_BOOL, sizeof(clientOptions::tcpnodelay)},
    {"tcpport", offsetof(clientOptions, tcpport), DK_I32, sizeof(clientOptions::tcpport)},
    {"tcpserveraddress", offsetof(clientOptions, tcpserveraddress), DK_TEXT, sizeof(clientOptions::tcpserveraddress)},
    {"tcpwindowsize", offsetof(clientOptions, tcpwindowsize), DK_I32, sizeof(clientOptions::tcpwindowsize)},
    {"timeformat", offsetof(clientOptions, timeformat), DK_I32, sizeof(clientOptions::timeformat)},
    {"tpname", offsetof(clientOptions, tpname), DK_TEXT, sizeof(clientOptions::tpname)},
    {"tracemax", offsetof(clientOptions, tracemax), DK_I32, sizeof(clientOptions::tracemax)},
    {"txnbytelimit", offsetof(clientOptions, txnbytelimit), DK_I32, sizeof(clientOptions::txnbytelimit)},
    {"uselargebuffers", offsetof(clientOptions, uselargebuffers), DK_BOOL, sizeof(clientOptions::uselargebuffers)},
    {"users", offsetof(clientOptions, users), DK_TEXTPTR, sizeof(clientOptions::users)},
    {"useuncnames", offsetof(clientOptions, useuncnames), DK_BOOL, sizeof(clientOptions::useuncnames)},
    {"viewerbuffsize", offsetof(clientOptions, viewerbuffsize), DK_I32, sizeof(clientOptions::viewerbuffsize)},
    {"virtualrootuser", offsetof(clientOptions, virtualrootuser), DK_BOOL, sizeof(clientOptions::virtualrootuser)},
    {"useunicodefilenames", offsetof(clientOptions, useunicodefilenames), DK_BOOL, sizeof(clientOptions::useunicodefilenames)},
    {"fileInExList", offsetof(clientOptions, fileInExList), DK_PTR, sizeof(clientOptions::fileInExList)},
    {"dirExList", offsetof(clientOptions, dirExList), DK_PTR, sizeof(clientOptions::dirExList)},
    {"fsExList", offsetof(clientOptions, fsExList), DK_PTR, sizeof(clientOptions::fsExList)},
    {"dfsFileInExList", offsetof(clientOptions, dfsFileInExList), DK_PTR, sizeof(clientOptions::dfsFileInExList)},
    {"dfsDirExList", offsetof(clientOptions, dfsDirExList), DK_PTR, sizeof(clientOptions::dfsDirExList)},
    {"domainList", offsetof(clientOptions, domainList), DK_PTR, sizeof(clientOptions::domainList)},
    {"fileSpaceList", offsetof(clientOptions, fileSpaceList), DK_PTR, sizeof(clientOptions::fileSpaceList)},
    {"automountList", offsetof(clientOptions, automountList), DK_PTR, sizeof(clientOptions::automountList)},
    {"errorList", offsetof(clientOptions, errorList), DK_PTR, sizeof(clientOptions::errorList)},
    {"archMC", offsetof(clientOptions, archMC), DK_MC, sizeof(clientOptions::archMC)},
    {"dirMC", offsetof(clientOptions, dirMC), DK_MC, sizeof(clientOptions::dirMC)},
    {"dirArchMC", offsetof(clientOptions, dirArchMC), DK_MC, sizeof(clientOptions::dirArchMC)},
    {"FSTypes", offsetof(clientOptions, FSTypes), DK_TEXTPTRS, sizeof(clientOptions::FSTypes)},
    {"hv_dir", offsetof(clientOptions, hv_dir), DK_TEXT, sizeof(clientOptions::hv_dir)},
    {"hv_log", offsetof(clientOptions, hv_log), DK_TEXT, sizeof(clientOptions::hv_log)},
    {"hv_config", offsetof(clientOptions, hv_config), DK_TEXT, sizeof(clientOptions::hv_config)},
    {"languageAbbrev", offsetof(clientOptions, languageAbbrev), DK_TEXT, sizeof(clientOptions::languageAbbrev)},
    {"traceFileName", offsetof(clientOptions, traceFileName), DK_TEXT, sizeof(clientOptions::traceFileName)},
    {"virtualMachine", offsetof(clientOptions, virtualMachine), DK_I32, sizeof(clientOptions::virtualMachine)},
    {"tcpOverSLIP", offsetof(clientOptions, tcpOverSLIP), DK_I32, sizeof(clientOptions::tcpOverSLIP)},
    {"waitforPreCmd", offsetof(clientOptions, waitforPreCmd), DK_I32, sizeof(clientOptions::waitforPreCmd)},
    {"waitforPostCmd", offsetof(clientOptions, waitforPostCmd), DK_I32, sizeof(clientOptions::waitforPostCmd)},
    {"blockCmd", offsetof(clientOptions, blockCmd), DK_I32, sizeof(clientOptions::blockCmd)},
    {"allLofs", offsetof(clientOptions, allLofs), DK_I32, sizeof(clientOptions::allLofs)},
    {"schedLogDisposition", offsetof(clientOptions, schedLogDisposition), DK_I32, sizeof(clientOptions::schedLogDisposition)},
    {"errorLogDisposition", offsetof(clientOptions, errorLogDisposition), DK_I32, sizeof(clientOptions::errorLogDisposition)},
    {"ipxNetwork", offsetof(clientOptions, ipxNetwork), DK_BYTES, sizeof(clientOptions::ipxNetwork)},
    {"ipxNode", offsetof(clientOptions, ipxNode), DK_BYTES, sizeof(clientOptions::ipxNode)},
    {"ipxSocket", offsetof(clientOptions, ipxSocket), DK_BYTES, sizeof(clientOptions::ipxSocket)},
};

// Carries its own line end, so callers print it without adding one.
const char dashes[] = "--------------------------------------------------\n";

// Copies one field out of the record by its offset. T has to be a type that can be copied
// bytewise, and sizeof(T) must not be larger than the field.
template <class T> T fieldValue(const clientOptions *v, const dumpField_t &f)
{
    T value;
    // memcpy is used instead of a cast pointer because it makes no demand on alignment and does
    // not break the aliasing rules.
    memcpy(&value, reinterpret_cast<const char *>(v) + f.offset, sizeof(T));
    return value;
}

// Formats one field as a label and a value. Most kinds give one line, but a management class gives
// two and a pointer array one for each element.
void dumpField(FILE *stream, const clientOptions *v, const dumpField_t &f)
{
    // Address of the field inside the record, for the kinds that work on the bytes in place and
    // not on a copy.
    const char *at = reinterpret_cast<const char *>(v) + f.offset;
    // There is no default branch: a kind added to the enumeration without a case here would print
    // nothing, though many compilers can warn about it.
    switch (f.kind) {
    // The casts here and below make each argument the exact type that its printf conversion
    // expects, however the project's integer types are defined.
    case DK_I32: fprintf(stream, "%-18s %d\n", f.name, (int)fieldValue<int32>(v, f)); break;
    case DK_U32: fprintf(stream, "%-18s %u\n", f.name, (unsigned)fieldValue<uint32>(v, f)); break;
    case DK_I16: fprintf(stream, "%-18s %d\n", f.name, (int)fieldValue<int16>(v, f)); break;
    case DK_U16: fprintf(stream, "%-18s %u\n", f.name, (unsigned)fieldValue<uint16>(v, f)); break;
    case DK_U8: fprintf(stream, "%-18s %u\n", f.name, (unsigned)fieldValue<uint8>(v, f)); break;
    // Any nonzero value counts as yes here, whereas the user display accepts only 1.
    case DK_BOOL: fprintf(stream, "%-18s %s\n", f.name, fieldValue<hvBool_t>(v, f) ? "yes" : "no"); break;
    // Shown as a number so that '\0' and control characters are visible; in ASCII an asterisk
    // appears as 42.
    case DK_CHAR: fprintf(stream, "%-18s %d\n", f.name, (int)*at); break;
    // strnlen stops at the size of the array, so text that fills it without a terminator is not
    // read beyond its end. The angle marks make blanks at either end visible, and an empty text
    // shows as ><.
    case DK_TEXT: fprintf(stream, "%-18s >%.*s<\n", f.name, (int)strnlen(at, f.size), at); break;
    // Only the first character is examined, to tell "set" from "empty".
    case DK_SECRET:
        // The password is never written anywhere, not even to a dump.
        fprintf(stream, "%-18s %s\n", f.name, at[0] != '\0' ? "set" : "empty");
        break;
    case DK_TEXTPTR: {
        // The field holds a pointer, so the pointer is fetched first and then the string behind it
        // is printed. A null pointer prints >NULL< while an empty string prints ><, which keeps
        // the two apart.
        const char *text = fieldValue<const char *>(v, f);
        fprintf(stream, "%-18s >%s<\n", f.name, text != nullptr ? text : "NULL");
        break;
    }
    case DK_TEXTPTRS:
        // The element count follows from the field size: an array of 32 bytes with 8-byte pointers
        // gives four lines.
        for (size_t i = 0; i < f.size / sizeof(char *); i++) {
            const char *text;
            // Fetches one element in the same bytewise way as fieldValue, which can only read at
            // the start of a field.
            memcpy(&text, at + i * sizeof(char *), sizeof(text));
            // The padding brings the value to the same column as the other fields. "FSTypes" has 7
            // characters and "[0]" has 3, so 18 - 7 - 3 = 8 blanks follow. The 3 assumes an index
            // of one digit.
            fprintf(stream, "%s[%zu]%*s >%s<\n", f.name, i, (int)(18 - strlen(f.name) - 3), "",
                    text != nullptr ? text : "NULL");
        }
        break;
    // Only the address is printed and nothing behind it is followed. The file include/exclude list
    // is written out separately by optPrintOptions.
    case DK_PTR: fprintf(stream, "%-18s %p\n", f.name, fieldValue<const void *>(v, f)); break;
    case DK_MC: {
        // The small structure is copied as a whole, and its two pointers are then shown as
        // addresses, not as text.
        mcInfo_t mc = fieldValue<mcInfo_t>(v, f);
        char label[32];
        // The label is put together first so that the padding applies to the full name: "archMC"
        // becomes "archMC.mcName", 13 characters, and gets 5 blanks.
        snprintf(label, sizeof(label), "%s.mcName", f.name);
        fprintf(stream, "%-18s %p\n", label, static_cast<const void *>(mc.mcName));
        snprintf(label, sizeof(label), "%s.mcP", f.name);
        fprintf(stream, "%-18s %p\n", label, static_cast<const void *>(mc.mcP));
        break;
    }
    // Prints the bytes in memory order as two hex digits each, all on one line.
    case DK_BYTES:
        fprintf(stream, "%-18s", f.name);
        for (size_t i = 0; i < f.size; i++)
            fprintf(stream, " %02x", (unsigned)(uint8)at[i]);
        fprintf(stream, "\n");
        break;
    }
}

// Function codes run from 1 to 5 and the array from 0 to 4, hence the subtraction; code 2 gives
// "archive". Codes outside that range, 0 included, give "unknown". The user display has its own
// list with other wording, so a new code has to be added in both places.
const char *statementFunction(int32 func)
{
    static const char *const names[] = {"all", "archive", "backup", "spaceman", "spaceman implicit"};
    return func >= 1 && func <= 5 ? names[func - 1] : "unknown";
}

// Client types start at 0 and index the array directly, unlike the function codes above.
const char *clitypeName(int32 clitype)
{
    // The array has nine names, so OPT_CLIENT_TYPE_MAX must not exceed 8, and the order must
    // follow the numeric values of the client types. A new client type needs its name added at the
    // matching position.
    static const char *const names[] = {"ctCLBackup", "ctCLAdmin", "ctGUIBackup", "ctGUIAdmin",
                                        "ctGUISched", "ctCLAPI", "ctCLSpaceMGT", "ctDICAD",
                                        "ctDIAgent"};
    return clitype >= 0 && clitype <= OPT_CLIENT_TYPE_MAX ? names[clitype] : "unknown";
}

// Pairs one mask constant with its spelling. The tables below serve both oneName, which looks for
// an equal value, and bitNames, which tests for set bits.
struct bitName_t {
    // Held as uint32 so that one row type can serve masks of different widths.
    uint32 bit;
    const char *name;
};
// Used in two ways: the private block holds one client type, while an option-table row holds the
// set of clients that the option applies to.
const bitName_t clientNames[] = {
    {CLIENT_BACKUP, "CLIENT_BACKUP"}, {CLIENT_ADMIN, "CLIENT_ADMIN"},
    {CLIENT_GUIBACKUP, "CLIENT_GUIBACKUP"}, {CLIENT_GUIADMIN, "CLIENT_GUIADMIN"},
    {CLIENT_GUISCHED, "CLIENT_GUISCHED"}, {CLIENT_SPACEMGT, "CLIENT_SPACEMGT"},
    {CLIENT_API, "CLIENT_API"}, {CLIENT_DICAD, "CLIENT_DICAD"}, {CLIENT_DIAGENT, "CLIENT_DIAGENT"},
};
// The any-value has no row in this table or in clientNames; the callers test for it themselves.
const bitName_t validNames[] = {
    {VALID_COMBINED, "VALID_COMBINED"}, {VALID_SYSTEM, "VALID_SYSTEM"}, {VALID_USER, "VALID_USER"},
    {VALID_INCLEXCL, "VALID_INCLEXCL"}, {VALID_DFSINCLEXCL, "VALID_DFSINCLEXCL"},
};
// Rows are printed in this order, whatever the numeric order of the bits.
const bitName_t envNames[] = {
    {ENV_DOS, "ENV_DOS"}, {ENV_NETWARE, "ENV_NETWARE"}, {ENV_QOR, "ENV_QOR"}, {ENV_UNIX, "ENV_UNIX"},
    {ENV_WIN, "ENV_WIN"}, {ENV_WINNT, "ENV_WINNT"}, {ENV_MACOS, "ENV_MACOS"}, {ENV_RBS, "ENV_RBS"},
    {ENV_RBSGUI, "ENV_RBSGUI"}, {ENV_MBCS, "ENV_MBCS"}, {ENV_SPACEMGT, "ENV_SPACEMGT"},
    {ENV_QOR_MBCS, "ENV_QOR_MBCS"}, {ENV_VRN_32BIT, "ENV_VRN_32BIT"}, {ENV_OMBREL, "ENV_OMBREL"},
    {ENV_SLOW_GETCWD, "ENV_SLOW_GETCWD"}, {ENV_LARGEBUFFERS, "ENV_LARGEBUFFERS"},
};

// The name of one value of a mask enumeration: the any-value, the single bit's name, or unknown.
template <size_t N>
const char *oneName(const bitName_t (&names)[N], uint32 value, uint32 any, const char *anyName)
{
    // The any-value is tested first because it is not a row of the table and would otherwise come
    // out as "unknown".
    if (value == any)
        return anyName;
    // The comparison is for equality, so a value with two bits set matches no single-bit row and
    // ends as "unknown". Use bitNames for a real set.
    for (const bitName_t &b : names)
        if (b.bit == value)
            return b.name;
    return "unknown";
}

// The names of every set bit, each followed by a blank.
template <size_t N> void bitNames(FILE *stream, const bitName_t (&names)[N], uint32 mask)
{
    // The test is for overlap, not equality. Set bits without a row leave no trace in the output,
    // and a mask of 0 prints nothing, which leaves the caller's braces empty.
    for (const bitName_t &b : names)
        if (mask & b.bit)
            fprintf(stream, "%s ", b.name);
}

// Needed only by optPrintOptions; the private dump does without values and makes its own, weaker
// check. The unnamed namespace keeps this function apart from the one of the same name in the
// display code.
hvBool_t complete(const optionObject *obj)
{
    return obj != nullptr && obj->priv != nullptr && obj->values != nullptr;
}

}  // namespace

// Writes the values record first and then the file include/exclude statements, one block of lines
// for each. A missing object, block or stream is refused before anything is written.
RetCode optPrintOptions(optionObject *obj, FILE *stream)
{
    if (!complete(obj) || stream == nullptr)
        return RC_INVALID_PARM;
    (void)trSrcFile;
    const clientOptions *v = obj->values;
    fprintf(stream, "%sClient Options: \n%s", dashes, dashes);
    // The table drives the whole dump of the record; no field is named in this function except the
    // statement list below.
    for (const dumpField_t &f : dumpFields)
        dumpField(stream, v, f);
    fprintf(stream, "%sfile include exclude list\n", dashes);
    // Follows nextP from the head, so statements appear in list order, and an empty list leaves
    // only its title between the dashes.
    for (const OptInclExcl_t *s = v->fileInExList; s != nullptr; s = s->nextP) {
        // Printing the link address lets a reader compare the chain with addresses from other
        // output. The last statement shows a null link.
        fprintf(stream, "  nextP %p mcInfo mcName %p mcP %p\n", static_cast<const void *>(s->nextP),
                static_cast<const void *>(s->mcInfo.mcName), static_cast<const void *>(s->mcInfo.mcP));
        // The number is printed next to this name, so a mode that reads "unknown" can still be
        // identified.
        const char *mode = s->mode == OPT_IE_INCLUDE ? "include" : s->mode == OPT_IE_EXCLUDE ? "exclude" : "unknown";
        // Both the raw function code and its name are written, for the same reason as with the
        // mode.
        fprintf(stream, "    lineNumber %d mode %d %s func %d %s\n", (int)s->lineNumber, (int)s->mode, mode,
                (int)s->func, statementFunction(s->func));
        // The raw form is the statement as text and may be null, so it is guarded before it goes
        // to %s. Of the compiled pattern only the first byte is shown, as a number, because it is
        // binary data and not a string.
        fprintf(stream, "    rawForm %p >%s< pattern[0] %d\n", static_cast<const void *>(s->rawForm),
                s->rawForm != nullptr ? s->rawForm : "NULL", (int)s->pattern[0]);
    }
    fprintf(stream, "%s", dashes);
    return RC_OK;
}

// Asks for less than optPrintOptions: an object whose values are still null can be dumped, since
// only the private block is read.
RetCode optPrintPrivateData(optionObject *obj, FILE *stream)
{
    if (obj == nullptr || obj->priv == nullptr || stream == nullptr)
        return RC_INVALID_PARM;
    const optPrivate_t *p = obj->priv;
    fprintf(stream, "optionObject Private Data: \n");
    // This output line is put together by three calls; only the third one, for validMode, ends it.
    fprintf(stream, "clitype = %s", clitypeName(p->clitype));
    // The object holds a single client type, so oneName fits here. The option-table dump uses the
    // same names with bitNames, because a row can allow several clients.
    fprintf(stream, " clientType = %s", oneName(clientNames, p->clientType, CLIENT_ANY, "CLIENT_ANY"));
    fprintf(stream, " validMode = %s\n", oneName(validNames, p->validMode, VALID_ANY, "VALID_ANY"));
    fprintf(stream, "environment = { ");
    // The environment is a set of bits, so several names can follow each other between the braces,
    // each with a blank after it.
    bitNames(stream, envNames, p->environment);
    fprintf(stream, "}\n");
    fprintf(stream, "Booleans optionsAllocated %d\n", (int)p->optionsAllocated);
    fprintf(stream, "GetAllLocal %d gotSpecChars %d hitInclExcl %d\n", (int)p->GetAllLocal,
            (int)p->gotSpecChars, (int)p->hitInclExcl);
    fprintf(stream, "         gotAllLocal      %d\n", (int)p->gotAllLocal);
    // The special characters are printed as numbers, so one that is not set shows as 0 instead of
    // putting a '\0' into the output.
    const optSpecialChars_t *sc = &p->specialChars;
    fprintf(stream, "specialChars onechar   %d\n", (int)sc->onechar);
    fprintf(stream, "  anychars       %d dirsep     %d drivesep %d\n", (int)sc->anychars, (int)sc->dirsep,
            (int)sc->drivesep);
    fprintf(stream, "             openclass %d\n", (int)sc->openclass);
    fprintf(stream, "  range          %d closeclass %d literal  %d\n", (int)sc->range, (int)sc->closeclass,
            (int)sc->literal);
    fprintf(stream, "             maybedir  %d  leading_dirsep %d\n", (int)sc->maybedir, (int)sc->leading_dirsep);
    // Address only; the entry it points to is not followed.
    fprintf(stream, "LastNotAllLocal %p\n", static_cast<const void *>(p->LastNotAllLocal));
    return RC_OK;
}

// Dumps one row of the option table and, having no return code, quietly does nothing when the
// stream or the row is null. It needs no option object.
void optPrintTableEntry(FILE *stream, const optionTableEntry *row)
{
    if (stream == nullptr || row == nullptr)
        return;
    // The two limits in this function differ in kind: optTypeCount is one past the last type and
    // is compared with <, while ruleLast and transformLast are themselves valid and are compared
    // with <=. The name functions are called only for values inside the range.
    fprintf(stream, "Option Entry id = %d offset = 0x%zx  type = %s\n", (int)row->id, row->valueLoc,
            row->type < optTypeCount ? optTypeName(row->type) : "unknown");
    fprintf(stream, "arraySize %d environment { ", (int)row->arraySize);
    // Unlike the client type and the valid mode below, the environment has no any-value to test
    // for.
    bitNames(stream, envNames, row->environment);
    fprintf(stream, "}\nclient type = { ");
    // The any-value gets its own name here, since bitNames would otherwise print the name of each
    // bit it contains.
    if (row->clientType == CLIENT_ANY)
        fprintf(stream, "CLIENT_ANY ");
    else
        bitNames(stream, clientNames, row->clientType);
    fprintf(stream, "} valid mode = { ");
    // Same rule as for the client type: the any-value is printed under its own name and a real
    // subset bit by bit.
    if (row->validMode == VALID_ANY)
        fprintf(stream, "VALID_ANY ");
    else
        bitNames(stream, validNames, row->validMode);
    // Starts by closing the brace and the line that the valid-mode names left open, so the order
    // of these calls shapes the layout.
    fprintf(stream, "}\nrule = %s", row->rule <= ruleLast ? optRuleName(row->rule) : "unknown");
    fprintf(stream, " parm 1 = %d parm 2 = %d\n", (int)row->parm1, (int)row->parm2);
    fprintf(stream, "transform = %s", row->transform <= transformLast ? optTransformName(row->transform) : "unknown");
    // %p takes an object pointer, so the function pointer has to be converted; POSIX systems
    // support this conversion. A row without a callback shows a null address.
    fprintf(stream, " callback %p\n", reinterpret_cast<const void *>(row->callback));
}
