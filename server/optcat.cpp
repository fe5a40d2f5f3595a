// The option keyword table of the client, as far as the server needs it: keyword, id and
// whether the client lets the server set it.
#include "server/optcat.h"

#include <cctype>
#include <iterator>

// Holds a constant table of client options and answers lookups in it by number or by keyword.
// findOptionKeyword takes free text, sends short digit strings to findOptionId and compares
// anything else, upper-cased, with the keywords. Both searches walk the table from the top, and a
// miss gives a null pointer. optionAlwaysForced stands apart: it tests a fixed set of ids without
// consulting the table. Nothing here changes at run time.
[[maybe_unused]] static const char trSrcFile[] = "optcat.cpp";

namespace srv {

namespace {
// Keywords must be entered in upper case, because the lookup upper-cases only the text it is
// given. The order is only roughly alphabetical (LOGO stands before LARGECOMMBUFFERS), so a binary
// search would miss entries. Order matters where an id occurs twice: 421 belongs to PP and
// PRESERVEPATH, and a search by id finds PP, the earlier one.
const OptionKeyword optionKeywords[] = {
    {"ADMINPROMPTNL", 121, false},
    {"AFSBACKUPMNTPNT", 122, false},
    {"ALL", 401, false},
    {"ALLOWWILDCARDCH", 437, false},
    {"ARCHIVESERVER", 123, false},
    {"ARCHMC", 402, false},
    {"AUTOMOUNT", 124, false},
    {"BACKUPEVENTLOG", 130, false},
    {"BACKUPREGISTRY", 131, false},
    {"BACKUPSERVER", 132, false},
    {"BOOKS", 133, true},
    {"CHANGINGRETRIES", 141, true},
    {"CHECKTHRESHOLDS", 142, false},
    {"CLIENTUSE", 143, false},
    {"COMMMETHOD", 144, false},
    {"COMMRESTARTDURATION", 145, false},
    {"COMMRESTARTINTERVAL", 146, false},
    {"COMPORT", 147, false},
    {"COMPRESSALWAYS", 148, true},
    {"COMPRESSION", 149, true},
    {"CONFIRMBTWDATAVERB", 150, false},
    {"CONFIRMFILESIZE", 151, false},
    {"CPICBUFFERSIZE", 152, false},
    {"CPICMODENAME", 153, false},
    {"DATEFORMAT", 161, false},
    {"DEFAULTSERVER", 162, false},
    {"DELETEFILES", 403, false},
    {"DESCRIPTION", 404, false},
    {"DETAIL", 405, false},
    {"DFSBACKUPMNTPNT", 163, false},
    {"DFSINCLEXCL", 164, false},
    {"DIALMODE", 165, false},
    {"DIRMC", 166, true},
    {"DIRSONLY", 406, false},
    {"DOMAIN", 167, true},
    {"DOTDIRCHECK", 168, true},
    {"HVKCDEFAULTCOMMAND", 169, true},
    {"DTESPEED", 170, false},
    {"EDITOR", 181, false},
    {"ENDTXNWAIT", 182, false},
    {"ERRORLOGNAME", 183, false},
    {"ERRORLOGRETENTION", 184, false},
    {"ERRORPROG", 185, false},
    {"EVENTBACKUPDIR", 195, false},
    {"EVENTLOGGING", 186, false},
    {"EVENTRESTOREDIR", 196, false},
    {"EXCLUDE", 187, false},
    {"EXCLUDE.BACKUP", 188, false},
    {"EXCLUDE.DIR", 189, false},
    {"EXCLUDE.FILE", 190, false},
    {"EXCLUDE.FILE.BACKUP", 191, false},
    {"EXCLUDE.FILE.SPACEMGMT", 192, false},
    {"EXCLUDE.FS", 193, false},
    {"EXCLUDE.SPACEMGMT", 194, false},
    {"FASTQUERYBACKUP", 436, false},
    {"FILESONLY", 407, false},
    {"FILESPACE", 201, false},
    {"FILTERFS", 202, false},
    {"FOLLOWSYMBOLIC", 203, false},
    {"FROMDATE", 408, false},
    {"FROMNODE", 409, false},
    {"FROMOWNER", 410, false},
    {"FROMTIME", 411, false},
    {"FSTYPES", 204, false},
    {"GROUPS", 211, false},
    {"GUIFILESYSINFO", 212, false},
    {"GUITREEVIEWAFTERBACKUP", 213, false},
    {"HTTPPORT", 433, false},
    {"HTTPSPORT", 434, false},
    {"ICSSNAME", 221, false},
    {"IFNEWER", 412, false},
    {"INACTIVE", 413, false},
    {"INCLEXCL", 222, true},
    {"INCLUDE", 223, false},
    {"INCLUDE.FILE", 224, false},
    {"INCRBYDATE", 414, false},
    {"IPXBUFFERSIZE", 225, false},
    {"IPXSERVERADDRESS", 226, false},
    {"IPXSOCKET", 227, false},
    {"KERNELMESSAGES", 231, false},
    {"LANADAPTER", 241, false},
    {"LANGUAGE", 242, false},
    {"LATEST", 415, false},
    {"LOGO", 243, false},
    {"LARGECOMMBUFFERS", 244, false},
    {"MACHINENAME", 251, false},
    {"MAILPROG", 252, false},
    {"MAKESPARSEFILE", 253, false},
    {"MATCHALLCHAR", 254, false},
    {"MATCHONECHAR", 255, false},
    {"MAXCMDRETRIES", 256, true},
    {"MAXRECALLDAEMONS", 257, false},
    {"MAXRECONCILEPROC", 258, false},
    {"MAXTHRESHOLDPROC", 259, false},
    {"MEMORYEFFICIENTBACKUP", 264, true},
    {"MIGFILEEXPIRATION", 260, false},
    {"MIGRATESERVER", 261, false},
    {"MINMIGFILESIZE", 431, false},
    {"MINRECALLDAEMONS", 262, false},
    {"MODEMTYPE", 263, false},
    {"NAMEDPIPENAME", 271, false},
    {"NETBIOSBUFFERSIZE", 272, false},
    {"NETBIOSNAME", 273, false},
    {"NETBIOSSERVERNAME", 274, false},
    {"NETBIOSTIMEOUT", 275, false},
    {"NFSTIMEOUT", 282, true},
    {"NODENAME", 276, false},
    {"NOPROMPT", 416, false},
    {"NOTRACE", 417, false},
    {"NUMBERFORMAT", 277, false},
    {"NWIGNORECOMPRESSBIT", 281, false},
    {"NWPWFILE", 278, false},
    {"NWUSER", 279, false},
    {"NWWAITONERROR", 280, false},
    {"OFF", 418, false},
    {"ON", 419, false},
    {"OPTIONFORMAT", 291, false},
    {"OPTFILE", 292, false},
    {"OVERLAPRECALL", 432, false},
    {"PARTNERLUNAME", 301, false},
    {"PASSWORD", 302, false},
    {"PASSWORDACCESS", 303, false},
    {"PASSWORDDIR", 304, false},
    {"PHONENUMBER", 305, false},
    {"PICK", 420, false},
    {"PITDATE", 426, false},
    {"PITTIME", 427, false},
    {"POSTNSCHEDULECMD", 306, true},
    {"POSTSCHEDULECMD", 307, true},
    {"PP", 421, false},
    {"PRENSCHEDULECMD", 308, true},
    {"PRESCHEDULECMD", 309, true},
    {"PRESERVEPATH", 421, false},
    {"PROCESSORUTILIZATION", 310, false},
    {"PVMGATEWAYNAME", 311, false},
    {"PVMHOSTNODE", 312, false},
    {"QUERYSCHEDPERIOD", 321, true},
    {"QUIET", 322, true},
    {"RECONCILEINTERVAL", 331, false},
    {"REGBACKUPDIR", 332, false},
    {"REGSAVEDIR", 333, false},
    {"REPLACE", 334, false},
    {"RESTOREMIGSTATE", 335, false},
    {"RETRYPERIOD", 336, true},
    {"REVOKEREMOTEACCESS", 435, false},
    {"RUNASSERVICE", 337, true},
    {"SCHEDCOMPLETEACTION", 341, false},
    {"SCHEDLOGNAME", 342, false},
    {"SCHEDLOGRETENTION", 343, false},
    {"SCHEDMODE", 344, true},
    {"SCHEDRUNS", 345, false},
    {"SCROLLLINES", 346, true},
    {"SCROLLPROMPT", 347, true},
    {"SERVERNAME", 348, false},
    {"SHMPORT", 349, false},
    {"SHMQUEUENAME", 350, false},
    {"SKIPNTPERMISSIONS", 429, false},
    {"SKIPNTSECURITYCRC", 430, false},
    {"SLIPDESTADDRESS", 352, false},
    {"SLIPHOSTADDRESS", 353, false},
    {"SLIPINTERFACE", 354, false},
    {"SLOWINCREMENTAL", 355, true},
    {"SUBDIR", 356, true},
    {"SYMBOLICDESTINATION", 357, false},
    {"TAPEPROMPT", 361, true},
    {"TCPBUFFSIZE", 362, false},
    {"TCPCLIENTADDRESS", 363, false},
    {"TCPCLIENTPORT", 364, false},
    {"TCPDEBUG", 365, false},
    {"TCPNODELAY", 366, false},
    {"TCPPORT", 367, false},
    {"TCPSERVERADDRESS", 368, false},
    {"TCPWINDOWSIZE", 369, false},
    {"TESTFLAGS", 370, false},
    {"TFLAGS", 371, false},
    {"TIMEFORMAT", 372, false},
    {"TODATE", 423, false},
    {"TOTIME", 424, false},
    {"TPNAME", 373, false},
    {"TRACEFILE", 374, false},
    {"TRACEFLAGS", 375, true},
    {"TRACEMAX", 376, true},
    {"TXNBYTELIMIT", 377, true},
    {"USELARGEBUFFERS", 381, false},
    {"USERS", 382, false},
    {"USEUNCNAMES", 383, false},
    {"VERBOSE", 391, true},
    {"VIEWERBUFFSIZE", 392, false},
    {"VIRTUALMOUNTPOINT", 393, false},
    {"VIRTUALNODENAME", 395, false},
    {"VIRTUALROOTUSER", 394, false},
    {"VOLINFORMATION", 425, false},
    {"USEUNICODEFILENAMES", 428, false},
    {"00", 01, false},
    {"10", 11, false},
    {"60", 81, false},
    {"70", 98, false},
    {"80", 20, false},
    {"90", 29, false},
    {"B0", 74, false},
    {"E0", 42, false},
};

// Works on a copy, so the caller's text stays as it was. Letters are converted one byte at a time
// by the rules of the current C locale.
std::string upper(const std::string &s)
{
    std::string u = s;
    for (char &c : u)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}
}  // namespace

// Returns a pointer into the static table, which stays valid for the whole run and must not be
// freed. An unknown id gives null, so callers have to test the result.
const OptionKeyword *findOptionId(uint16_t id)
{
    // The loop variable has to be a reference: its address is returned, and the address of a copy
    // would dangle.
    for (const OptionKeyword &k : optionKeywords)
        if (k.id == id)
            return &k;
    return nullptr;
}

// Accepts an option in either spelling: "167" and "domain" both lead to the DOMAIN entry. Keywords
// must match in full apart from case, so "compress" does not find COMPRESSION.
const OptionKeyword *findOptionKeyword(const std::string &nameOrId)
{
    // The empty test is needed because find_first_not_of also reports npos for an empty string, on
    // which stoul would throw. Five digits are enough for any 16-bit id and keep stoul from
    // overflowing. Text that passes is taken as an id only and never compared with the keywords.
    if (!nameOrId.empty() && nameOrId.size() <= 5 &&
        nameOrId.find_first_not_of("0123456789") == std::string::npos) {
        // Read as decimal, so leading zeros do no harm: "00167" is 167.
        unsigned long id = std::stoul(nameOrId);
        // Five digits can still exceed 16 bits. Without this test the cast would wrap, and "65703"
        // would come out as 167 and find DOMAIN.
        return id <= 0xFFFF ? findOptionId(static_cast<uint16_t>(id)) : nullptr;
    }
    // Reached by names, by empty text and by digit strings longer than five; the last two match no
    // keyword and end in null.
    std::string u = upper(nameOrId);
    for (const OptionKeyword &k : optionKeywords)
        if (u == k.keyword)
            return &k;
    return nullptr;
}

// Independent of the flag in the table: EXCLUDE and INCLUDE are marked false there, yet they are
// true here. An id that is not in the table simply gives false.
bool optionAlwaysForced(uint16_t id)
{
    // These are DOMAIN, EXCLUDE, INCLUDE, QUIET and VERBOSE. The numbers are repeated by hand, so
    // a change of an id in the table has to be made here as well. Related entries with ids of
    // their own, such as EXCLUDE.DIR (189) or INCLUDE.FILE (224), are not covered.
    return id == 167 || id == 187 || id == 223 || id == 322 || id == 391;
}

}  // namespace srv
