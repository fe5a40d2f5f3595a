// Writing the preferences back: each changed field of the record as one option line into its file, then the files saved.
#include <cstring>
#include <string>
#include "client/comgui/prefs/dcgoptfile.h"
#include "client/comgui/prefs/dcgprefs.h"
#include "common/opt/optids.h"
#include "common/opt/optkeyw.h"
#include "common/opt/optobj.h"

namespace {
// The record holds a language as an index into this table, so the order is fixed: 0 writes ameng,
// 3 writes spanish, 10 writes bportuguese. The LANGUAGE row below checks the index against 10, so
// a keyword added here also needs that bound raised.
const char *languageKeywords[] = {"ameng",  "german",   "french",   "spanish", "italian",    "swedish",
                                  "japanese", "schinese", "tchinese", "korean", "bportuguese"};

// The lines of one pass. Each compares a field of the record with the pending copy (the stored
// copy as it will be once this pass is saved), routes one line and, once the line is routed,
// moves the new value into the pending copy.
class Pass {
public:
    // The pass owns none of these pointers. The pending copy lives in the caller's frame, so a
    // pass must not outlive the call that made it.
    Pass(optionCommonClass *m, optCommonGuiData *d, optCommonGuiData *p, optionObject *o) : model(m), data(d), pending(p), obj(o) {}

    // Gives an empty string when the option object, its table or the keyword is absent, so callers
    // can build a std::string from the result without a null test.
    const char *kw(uint16 id)
    {
        const char *k = obj && obj->shTab ? obj->shTab->optSTGetKeyWord(obj->shTab, id) : nullptr;
        return k ? k : "";
    }
    // On a refusal it notes the keyword and leaves badValue alone, which makes the caller report a
    // refused line instead of a bad value. It does not touch the pending copy; each row does that
    // itself after a true answer.
    bool route(uint16 id, uint8 mask, const char *line)
    {
        if (model->setOptionString(data, mask, line))
            return true;
        refused = kw(id);
        return false;
    }
    // True means "nothing stands in the way": either no change, or the line was routed. All row
    // methods answer this way, which lets runRows chain them with ||.
    bool yesNo(uint16 id, hvBool_t now, hvBool_t &was, uint8 mask)
    {
        // Compares truth and not bits, because two different nonzero values both mean YES. With
        // now 1 and was 2 no line is written.
        if ((now != 0) == (was != 0))
            return true;
        std::string line = std::string(kw(id)) + (now ? " YES" : " NO");
        if (!route(id, mask, line.c_str()))
            return false;
        was = now;
        return true;
    }
    bool number(uint16 id, int32 now, int32 &was, uint8 mask)
    {
        if (now == was)
            return true;
        // A change from 4 to 6, for example, routes the keyword, a blank and 6.
        std::string line = std::string(kw(id)) + " " + std::to_string(now);
        if (!route(id, mask, line.c_str()))
            return false;
        was = now;
        return true;
    }
    // Unlike the other rows this one does not go through route: setGuiString gets the raw value,
    // the keyword, the quoting choice and the pending buffer with its size. There is no copy into
    // was here, so the update of the pending text depends on that call.
    bool text(uint16 id, const char *now, char *was, int size, uint8 mask, bool quoted, bool skipEmpty = false)
    {
        // With skipEmpty an emptied field counts as no change: no line is routed and the pending
        // copy keeps the earlier text. Without it, an empty value that differs is passed on like
        // any other.
        if (skipEmpty && !now[0])
            return true;
        if (strcmp(now, was) == 0)
            return true;
        if (model->setGuiString(data, kw(id), now, was, mask, size, quoted))
            return true;
        refused = kw(id);
        // The failure code has to be read right after the refused call. It separates a value that
        // cannot be written from a line that was not accepted, and setCommonGuiData picks its
        // final code from this flag.
        badValue = model->cgFailure() == PREFS_BAD_VALUE;
        return false;
    }
    // Three fields share one option line, so a change in any of them rewrites the whole line and
    // all three are stored together.
    bool retention(uint16 id, optLogFrame &now, optLogFrame &was)
    {
        if ((now.pruned != 0) == (was.pruned != 0) && now.retentionDays == was.retentionDays &&
            (now.save != 0) == (was.save != 0))
            return true;
        // No pruning gives N after the keyword. Pruning with 7 days gives 7, and with the save
        // flag set 7 S. When pruning is off the days and the save flag do not appear in the line.
        std::string line = kw(id);
        if (!now.pruned)
            line += " N";
        else if (now.save)
            line += " " + std::to_string(now.retentionDays) + " S";
        else
            line += " " + std::to_string(now.retentionDays);
        // The line uses retentionMask and not the mask of the log's file name, since name and
        // retention are separate options and are routed separately.
        if (!route(id, now.retentionMask, line.c_str()))
            return false;
        was.pruned = now.pruned;
        was.retentionDays = now.retentionDays;
        was.save = now.save;
        return true;
    }

    optionCommonClass *model = nullptr;
    optCommonGuiData *data = nullptr;
    optCommonGuiData *pending = nullptr;
    optionObject *obj = nullptr;
    // Keyword of the option that stopped the pass. It is null until a row fails, so it may be used
    // only after runRows returned false.
    const char *refused = nullptr;
    bool badValue = false;
};

// Walks the record in a fixed order and stops at the first row that fails. By then earlier rows
// have already routed their lines and changed the pending copy, so after a false answer the caller
// must drop that copy and not save the files.
bool runRows(Pass &p)
{
    optCommonGuiData &d = *p.data;
    optCommonGuiData &s = *p.pending;
    // Node name: an empty one deletes the line.
    if (strcmp(d.nodeName, s.nodeName) != 0) {
        // The name goes into the line without quotes, so a line break in it would split the option
        // line in two. Such a name, or one with a double quote, is turned down before routing. No
        // model call has failed at this point, so the row sets refused and badValue itself.
        if (strpbrk(d.nodeName, "\"\r\n")) {
            p.refused = p.kw(OPT_NODENAME);
            p.badValue = true;
            return false;
        }
        std::string line = std::string(p.kw(OPT_NODENAME)) + " " + d.nodeName;
        if (!p.route(OPT_NODENAME, d.nodeNameMask, line.c_str()))
            return false;
        snprintf(s.nodeName, sizeof s.nodeName, "%s", d.nodeName);
    }
    // The || chain ends at the first row that answers false, so later rows do not overwrite
    // refused. In this group an emptied error log name is skipped, while an emptied book reader is
    // written as a change.
    if (!p.yesNo(OPT_TAPEPROMPT, d.promptBeforeMount, s.promptBeforeMount, d.promptBeforeMountMask) ||
        !p.text(OPT_BOOKS, d.bookReader, s.bookReader, 1280, d.bookReaderMask, true) ||
        !p.yesNo(OPT_GUITREEVIEWAFTERBACKUP, d.treeViewAfterBackup, s.treeViewAfterBackup, d.treeViewAfterBackupMask) ||
        !p.number(OPT_TXNBYTELIMIT, d.kBytesPerTrans, s.kBytesPerTrans, d.kBytesPerTransMask) ||
        !p.text(OPT_ERRORLOGNAME, d.errorLog.pathFileName, s.errorLog.pathFileName, 1280, d.errorLog.mask, true, true) ||
        !p.retention(OPT_ERRORLOGRETENTION, d.errorLog, s.errorLog) ||
        !p.yesNo(OPT_COMPRESSION, d.compress, s.compress, d.compressMask))
        return false;
    // Compress-always means something only while compression stays on.
    if (d.compress && !p.yesNo(OPT_COMPRESSALWAYS, d.continueCompress, s.continueCompress, d.continueCompressMask))
        return false;
    if (!p.yesNo(OPT_MEMORYEFFICIENTBACKUP, d.memoryEfficient, s.memoryEfficient, d.memoryEfficientMask) ||
        !p.number(OPT_CHANGINGRETRIES, d.retryFile, s.retryFile, d.retryFileMask))
        return false;
    // A zero value produces no line and leaves the pending copy as it was.
    if (d.dirMC && d.dirMC != s.dirMC) {
        std::string line = std::string(p.kw(OPT_DIRMC)) + " " + d.dirMC;
        if (!p.route(OPT_DIRMC, d.dirMCMask, line.c_str()))
            return false;
        s.dirMC = d.dirMC;
    }
    // The radio choice and the read-only flag together form one REPLACE value, so either change
    // writes the line, and both fields are stored after it.
    if (d.replaceRadio != s.replaceRadio || (d.replaceReadOnly != 0) != (s.replaceReadOnly != 0)) {
        // Radio 1 gives NO. Radio 2 gives ALL with the read-only flag and YES without it. Any
        // other radio value gives PROMPT, where the flag has no influence on the text.
        const char *value = d.replaceRadio == 1 ? "NO" : d.replaceRadio == 2 ? (d.replaceReadOnly ? "ALL" : "YES") : "PROMPT";
        std::string line = std::string(p.kw(OPT_REPLACE)) + " " + value;
        if (!p.route(OPT_REPLACE, d.replaceMask, line.c_str()))
            return false;
        s.replaceRadio = d.replaceRadio;
        s.replaceReadOnly = d.replaceReadOnly;
    }
    // The scheduler: only the values that changed are written, and only those are stored.
    if (d.scheduleMode == 1) {
        // Mode 1 is the prompted one and uses the client's address and port; any other mode uses
        // the query period. Changes to the fields of the mode not chosen are neither written nor
        // stored, so they still count as changes in a later pass that selects that mode.
        if (!p.text(OPT_TCPCLIENTADDRESS, d.tcpClientAddress, s.tcpClientAddress, 65, d.tcpClientAddressMask, false, true) ||
            !p.number(OPT_TCPCLIENTPORT, d.tcpClientPort, s.tcpClientPort, d.tcpClientPortMask))
            return false;
    } else if (!p.number(OPT_QUERYSCHEDPERIOD, d.queryHours, s.queryHours, d.queryHoursMask)) {
        return false;
    }
    if (d.scheduleMode != s.scheduleMode) {
        std::string line = std::string(p.kw(OPT_SCHEDMODE)) + (d.scheduleMode == 1 ? " PROMPTED" : " POLLING");
        if (!p.route(OPT_SCHEDMODE, d.scheduleModeMask, line.c_str()))
            return false;
        s.scheduleMode = d.scheduleMode;
    }
    // The two commands may be emptied, which is written as a change; an emptied schedule log name
    // is skipped. The log's name and its retention are two lines with two masks.
    if (!p.number(OPT_RETRYPERIOD, d.retryPeriod, s.retryPeriod, d.retryPeriodMask) ||
        !p.number(OPT_MAXCMDRETRIES, d.maxCmdRetries, s.maxCmdRetries, d.maxCmdRetriesMask) ||
        !p.text(OPT_POSTSCHEDULECMD, d.postScheduleCmd, s.postScheduleCmd, 1280, d.postScheduleCmdMask, true) ||
        !p.text(OPT_PRESCHEDULECMD, d.preScheduleCmd, s.preScheduleCmd, 1280, d.preScheduleCmdMask, true) ||
        !p.text(OPT_SCHEDLOGNAME, d.schedLog.pathFileName, s.schedLog.pathFileName, 1280, d.schedLog.mask, true, true) ||
        !p.retention(OPT_SCHEDLOGRETENTION, d.schedLog, s.schedLog))
        return false;
    if (d.protocol != s.protocol) {
        const char *method = "TCPIP";
        // The index is checked before the table is read. A protocol outside the table, or a row
        // with an empty keyword, is written as TCPIP.
        if (d.protocol >= 0 && d.protocol < PREFS_METHOD_ROWS && optCommMethodTable[d.protocol].keyword[0])
            method = optCommMethodTable[d.protocol].keyword;
        std::string line = std::string(p.kw(OPT_COMMMETHOD)) + " " + method;
        if (!p.route(OPT_COMMMETHOD, d.protocolMask, line.c_str()))
            return false;
        s.protocol = d.protocol;
    }
    // Most text rows here skip an emptied field; the TP name is the exception and may be cleared.
    // The number in each text row is the size handed on with the pending buffer, so it has to
    // match that field's array in the record.
    if (!p.number(OPT_COMMRESTARTDURATION, d.restartDuration, s.restartDuration, d.restartDurationMask) ||
        !p.number(OPT_COMMRESTARTINTERVAL, d.restartInterval, s.restartInterval, d.restartIntervalMask) ||
        !p.yesNo(OPT_LARGECOMMBUFFERS, d.useLargeBuffers, s.useLargeBuffers, d.useLargeBuffersMask) ||
        !p.text(OPT_NAMEDPIPENAME, d.namedPipeName, s.namedPipeName, 64, d.namedPipeNameMask, false, true) ||
        !p.number(OPT_SHMPORT, d.sharedMemoryPort, s.sharedMemoryPort, d.sharedMemoryPortMask) ||
        !p.text(OPT_SHMQUEUENAME, d.sharedMemoryQueue, s.sharedMemoryQueue, 32, d.sharedMemoryQueueMask, false, true) ||
        !p.number(OPT_TCPBUFFSIZE, d.tcpBufferSize, s.tcpBufferSize, d.tcpBufferSizeMask) ||
        !p.yesNo(OPT_TCPNODELAY, d.tcpNoDelay, s.tcpNoDelay, d.tcpNoDelayMask) ||
        !p.number(OPT_TCPPORT, d.tcpPort, s.tcpPort, d.tcpPortMask) ||
        !p.text(OPT_TCPSERVERADDRESS, d.tcpServerAddress, s.tcpServerAddress, 65, d.tcpServerAddressMask, false, true) ||
        !p.number(OPT_TCPWINDOWSIZE, d.tcpWindowSize, s.tcpWindowSize, d.tcpWindowSizeMask) ||
        !p.number(OPT_CPICBUFFERSIZE, d.cpicBufferSize, s.cpicBufferSize, d.cpicBufferSizeMask) ||
        !p.text(OPT_CPICMODENAME, d.cpicModeName, s.cpicModeName, 9, d.cpicModeNameMask, false, true) ||
        !p.text(OPT_SYMBOLICDESTINATION, d.cpicSymbolicDest, s.cpicSymbolicDest, 9, d.cpicSymbolicDestMask, false, true) ||
        !p.text(OPT_TPNAME, d.cpicTpName, s.cpicTpName, 65, d.cpicTpNameMask, false) ||
        !p.text(OPT_PARTNERLUNAME, d.cpicPartnerLuName, s.cpicPartnerLuName, 18, d.cpicPartnerLuNameMask, true, true) ||
        !p.number(OPT_IPXBUFFERSIZE, d.ipxBufferSize, s.ipxBufferSize, d.ipxBufferSizeMask) ||
        !p.number(OPT_NETBIOSBUFFERSIZE, d.netbiosBufferSize, s.netbiosBufferSize, d.netbiosBufferSizeMask) ||
        !p.text(OPT_NETBIOSNAME, d.netbiosName, s.netbiosName, 17, d.netbiosNameMask, false, true) ||
        !p.text(OPT_NETBIOSSERVERNAME, d.netbiosServerName, s.netbiosServerName, 17, d.netbiosServerNameMask, false, true) ||
        !p.number(OPT_NETBIOSTIMEOUT, d.netbiosTimeOut, s.netbiosTimeOut, d.netbiosTimeOutMask) ||
        !p.number(OPT_LANADAPTER, d.lanAdapter, s.lanAdapter, d.lanAdapterMask))
        return false;
    // The IPX address and socket are compared as bytes and written as text.
    if (memcmp(d.ipxServerAddress, s.ipxServerAddress, 20) != 0) {
        // strnlen ends at the first zero byte or after 20 bytes, so a field that uses all 20 bytes
        // and has no terminator is still read within its bounds.
        std::string line = std::string(p.kw(OPT_IPXSERVERADDRESS)) + " " + std::string(d.ipxServerAddress, strnlen(d.ipxServerAddress, 20));
        if (!p.route(OPT_IPXSERVERADDRESS, d.ipxServerAddressMask, line.c_str()))
            return false;
        // All 20 bytes are copied, not just the text, because the comparison above covers all 20.
        memcpy(s.ipxServerAddress, d.ipxServerAddress, 20);
    }
    if (memcmp(d.ipxSocket, s.ipxSocket, 20) != 0) {
        std::string line = std::string(p.kw(OPT_IPXSOCKET)) + " " + std::string(d.ipxSocket, strnlen(d.ipxSocket, 20));
        if (!p.route(OPT_IPXSOCKET, d.ipxSocketMask, line.c_str()))
            return false;
        memcpy(s.ipxSocket, d.ipxSocket, 20);
    }
    if (d.language != s.language) {
        // Index 1 gives german; 11 or a negative index lies outside the table and gives ameng.
        const char *name = d.language >= 0 && d.language <= 10 ? languageKeywords[d.language] : "ameng";
        std::string line = std::string(p.kw(OPT_LANGUAGE)) + " " + name;
        if (!p.route(OPT_LANGUAGE, d.languageMask, line.c_str()))
            return false;
        s.language = d.language;
    }
    // One row for each display format, so that the three options share the loop below. The was
    // pointer refers into the pending copy, and count is the number of choices the record may
    // hold.
    struct Format {
        uint16 id = 0;
        int32 now = 0;
        int32 *was = nullptr;
        int32 count = 0;
        uint8 mask = 0;
    } formats[] = {{OPT_DATEFORMAT, d.dateFormat, &s.dateFormat, 5, d.dateFormatMask},
                   {OPT_TIMEFORMAT, d.timeFormat, &s.timeFormat, 4, d.timeFormatMask},
                   {OPT_NUMBERFORMAT, d.numberFormat, &s.numberFormat, 6, d.numberFormatMask}};
    for (Format &f : formats) {
        if (f.now == *f.was)
            continue;
        // The record counts the choices from 0 and the file from 1. A date format of 2 with count
        // 5 is written as 3; an index of 5 or a negative one falls back to 1.
        int32 written = f.now >= 0 && f.now < f.count ? f.now + 1 : 1;
        std::string line = std::string(p.kw(f.id)) + " " + std::to_string(written);
        if (!p.route(f.id, f.mask, line.c_str()))
            return false;
        *f.was = f.now;
    }
    return true;
}
}  // namespace

// Works in four steps: open the files, route the changed lines, save, and only then accept the new
// values as stored. Returns 1 on success and 0 with the failure code and text set.
int optionCommonClass::setCommonGuiData(optCommonGuiData *data)
{
    // Cleared first because the text rows consult the failure code during the pass; a code left
    // from an earlier call would mislead them and the caller.
    failure = PREFS_OK;
    failureText[0] = '\0';
    // The system file is required only when the model works with one.
    if (!userFile || !data || (withSystem && !systemFile)) {
        fail(PREFS_NO_FILES, "");
        return 0;
    }
    // Tries to open the file for update and falls back to reading. The flag remembers which one
    // worked, because only a file opened for update is given to setFile later.
    bool userSave = userFile->getFile("r+") != 0;
    if (!userSave)
        userFile->getFile("r");
    bool systemSave = false;
    if (withSystem) {
        systemSave = systemFile->getFile("r+") != 0;
        if (!systemSave)
            systemFile->getFile("r");
    }
    // The rows edit a copy, so a pass that stops halfway leaves stored as it was.
    optCommonGuiData pending = stored;
    Pass pass(this, data, &pending, obj);
    if (!runRows(pass)) {
        // This branch returns before either setFile call, so lines routed ahead of the refused one
        // are not saved. The text of the failure is the keyword of the option that stopped the
        // pass.
        fail(pass.badValue ? PREFS_BAD_VALUE : PREFS_REFUSED_LINE, pass.refused);
        userFile->freeResources();
        if (systemFile)
            systemFile->freeResources();
        return 0;
    }
    bool saved = true;
    char where[OPTFILE_PATH_SIZE] = "";
    if (userSave && !userFile->setFile()) {
        saved = false;
        userFile->getPathFileName(where, sizeof where);
    }
    // The system file is tried even when the user file failed. If both fail, the user file's path
    // is the one reported, since where is filled only while it is still empty.
    if (systemSave && !systemFile->setFile()) {
        saved = false;
        if (!where[0])
            systemFile->getPathFileName(where, sizeof where);
    }
    // One file may have been written by now, yet stored keeps the old values. Another call with
    // the same record therefore routes the same changes again.
    if (!saved) {
        fail(PREFS_SAVE_FAILED, where);
        return 0;
    }
    // From here on the next pass compares against these values.
    stored = pending;
    return 1;
}

namespace {
const char *yes(hvBool_t b) { return b ? "yes" : "no"; }
}  // namespace

// Shared by both log frames of the record. A null stream or frame prints nothing.
void optionCommonClass::printLogFrame(FILE *out, optLogFrame *f)
{
    if (!out || !f)
        return;
    fprintf(out, "   Log Frame:\n");
    fprintf(out, "      pathFileName size %d mask 0x%x value >%s<\n", f->size, f->mask, f->pathFileName);
    fprintf(out, "      pruned %s retentionDays %d min %d max %d save %s retentionMask 0x%x\n", yes(f->pruned),
            f->retentionDays, f->min, f->max, yes(f->save), f->retentionMask);
}

void optionCommonClass::printCommonGuiData(FILE *out, optCommonGuiData *d)
{
    if (!out || !d)
        return;
    // These texts carry their own line end, so the format that prints them has none. The same
    // holds for the scheduler mode texts further down.
    static const char *replaceTexts[] = {"show prompt\n", "leave existing\n", "replace existing\n"};
    fprintf(out, "General Panel:\n");
    fprintf(out, "   nodeName size %d mask 0x%x value >%s<\n", d->nodeNameSize, d->nodeNameMask, d->nodeName);
    fprintf(out, "   bookReader size %d mask 0x%x value >%s<\n", d->bookReaderSize, d->bookReaderMask, d->bookReader);
    fprintf(out, "   promptBeforeMount mask 0x%x value %s\n", d->promptBeforeMountMask, yes(d->promptBeforeMount));
    fprintf(out, "   kBytesPerTrans min %d max %d mask 0x%x value %d\n", d->kBytesPerTransMin, d->kBytesPerTransMax,
            d->kBytesPerTransMask, d->kBytesPerTrans);
    printLogFrame(out, &d->errorLog);
    fprintf(out, "Backup Panel:\n");
    fprintf(out, "   compress mask 0x%x value %s\n", d->compressMask, yes(d->compress));
    fprintf(out, "   continueCompress mask 0x%x value %s\n", d->continueCompressMask, yes(d->continueCompress));
    fprintf(out, "   memoryEfficient mask 0x%x value %s\n", d->memoryEfficientMask, yes(d->memoryEfficient));
    fprintf(out, "   retryFile min %d max %d mask 0x%x value %d\n", d->retryFileMin, d->retryFileMax, d->retryFileMask,
            d->retryFile);
    fprintf(out, "Restore Panel:\n");
    // The index is checked before the lookup; a radio value outside 0 to 2 prints unknown.
    fprintf(out, "   replace mask 0x%x value %s", d->replaceMask,
            d->replaceRadio >= 0 && d->replaceRadio <= 2 ? replaceTexts[d->replaceRadio] : "unknown\n");
    fprintf(out, "Schedule Panel:\n");
    fprintf(out, "   scheduleMode mask 0x%x value %s", d->scheduleModeMask, d->scheduleMode == 1 ? "prompted\n" : "polling \n");
    fprintf(out, "   queryHours mask 0x%x value %d\n", d->queryHoursMask, d->queryHours);
    fprintf(out, "   retryPeriod mask 0x%x value %d\n", d->retryPeriodMask, d->retryPeriod);
    fprintf(out, "   maxCmdRetries mask 0x%x value %d\n", d->maxCmdRetriesMask, d->maxCmdRetries);
    printLogFrame(out, &d->schedLog);
    fprintf(out, "Communication Panel:\n");
    fprintf(out, "   protocol mask 0x%x value %d\n", d->protocolMask, d->protocol);
    fprintf(out, "Tcpip Panel:\n");
    fprintf(out, "   tcpPort mask 0x%x value %d\n", d->tcpPortMask, d->tcpPort);
    fprintf(out, "   tcpServerAddress mask 0x%x value >%s<\n", d->tcpServerAddressMask, d->tcpServerAddress);
    fprintf(out, "Sna Panel:\n");
    fprintf(out, "Ipx Panel:\n");
    fprintf(out, "Netbios Panel:\n");
    fprintf(out, "Nls Panel:\n");
    fprintf(out, "   dateFormat mask 0x%x value %d\n", d->dateFormatMask, d->dateFormat);
}
