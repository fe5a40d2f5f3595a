// The preferences model: reading the two option files into an option object of its own, the record and its masks, and writing changed fields back as lines.
#include <cstddef>
#include <cstring>
#include <string>
#include "client/comgui/prefs/dcgoptfile.h"
#include "client/comgui/prefs/dcgprefs.h"
#include "common/opt/optdflt.h"
#include "common/opt/opterror.h"
#include "common/opt/optids.h"
#include "common/opt/optkeyw.h"
#include "common/opt/optobj.h"
#include "common/opt/opttable.h"

namespace {
// Source byte the model records for what the option files set.
const uint8 FILE_SOURCE = 16;
// Separates the bits that name a platform from the others an environment word may hold, so that
// excludesPlatform can test the two groups apart.
const uint32 PLATFORM_BITS = ENV_DOS | ENV_NETWARE | ENV_QOR | ENV_UNIX | ENV_WIN | ENV_WINNT | ENV_MACOS;

// A row that names platforms must name this one; any row must share a bit with the environment.
bool excludesPlatform(uint32 row, uint32 environment)
{
    if (row == ENV_ANY)
        return false;
    // One shared bit of any kind is enough to get past this test, so the platform bits still need
    // the test below.
    if ((row & environment) == 0)
        return true;
    // A row with ENV_UNIX and one non-platform bit shares that bit with a Windows environment, yet
    // is excluded here because ENV_UNIX does not match. A row that names no platform passes.
    return (row & PLATFORM_BITS) != 0 && (row & environment & PLATFORM_BITS) == 0;
}

// Byte offset of a mask in the record, nested log masks included. getBitMasks and getCommonGuiData
// add it to the record's address and touch one byte there, so the field named must be a uint8.
#define MASK_AT(field) offsetof(optCommonGuiData, field)
}  // namespace

// Drives both mask loops, which stop at the row with id 0, so that row must stay last. A mask with
// no row here keeps the 0 that deriveGuiData gives it and is therefore never writable.
// OPT_LANGUAGE stands twice because the language choice and its text have a mask each.
const optOffsetEntry optOffsetTable[] = {
    {MASK_AT(nodeNameMask), OPT_NODENAME},
    {MASK_AT(bookReaderMask), OPT_BOOKS},
    {MASK_AT(treeViewAfterBackupMask), OPT_GUITREEVIEWAFTERBACKUP},
    {MASK_AT(promptBeforeMountMask), OPT_TAPEPROMPT},
    {MASK_AT(kBytesPerTransMask), OPT_TXNBYTELIMIT},
    {MASK_AT(errorLog.mask), OPT_ERRORLOGNAME},
    {MASK_AT(errorLog.retentionMask), OPT_ERRORLOGRETENTION},
    {MASK_AT(compressMask), OPT_COMPRESSION},
    {MASK_AT(continueCompressMask), OPT_COMPRESSALWAYS},
    {MASK_AT(memoryEfficientMask), OPT_MEMORYEFFICIENTBACKUP},
    {MASK_AT(retryFileMask), OPT_CHANGINGRETRIES},
    {MASK_AT(dirMCMask), OPT_DIRMC},
    {MASK_AT(replaceMask), OPT_REPLACE},
    {MASK_AT(scheduleModeMask), OPT_SCHEDMODE},
    {MASK_AT(queryHoursMask), OPT_QUERYSCHEDPERIOD},
    {MASK_AT(tcpClientAddressMask), OPT_TCPCLIENTADDRESS},
    {MASK_AT(tcpClientPortMask), OPT_TCPCLIENTPORT},
    {MASK_AT(retryPeriodMask), OPT_RETRYPERIOD},
    {MASK_AT(maxCmdRetriesMask), OPT_MAXCMDRETRIES},
    {MASK_AT(postScheduleCmdMask), OPT_POSTSCHEDULECMD},
    {MASK_AT(preScheduleCmdMask), OPT_PRESCHEDULECMD},
    {MASK_AT(schedLog.mask), OPT_SCHEDLOGNAME},
    {MASK_AT(schedLog.retentionMask), OPT_SCHEDLOGRETENTION},
    {MASK_AT(protocolMask), OPT_COMMMETHOD},
    {MASK_AT(restartDurationMask), OPT_COMMRESTARTDURATION},
    {MASK_AT(restartIntervalMask), OPT_COMMRESTARTINTERVAL},
    {MASK_AT(useLargeBuffersMask), OPT_LARGECOMMBUFFERS},
    {MASK_AT(namedPipeNameMask), OPT_NAMEDPIPENAME},
    {MASK_AT(sharedMemoryPortMask), OPT_SHMPORT},
    {MASK_AT(sharedMemoryQueueMask), OPT_SHMQUEUENAME},
    {MASK_AT(tcpBufferSizeMask), OPT_TCPBUFFSIZE},
    {MASK_AT(tcpNoDelayMask), OPT_TCPNODELAY},
    {MASK_AT(tcpPortMask), OPT_TCPPORT},
    {MASK_AT(tcpServerAddressMask), OPT_TCPSERVERADDRESS},
    {MASK_AT(tcpWindowSizeMask), OPT_TCPWINDOWSIZE},
    {MASK_AT(cpicBufferSizeMask), OPT_CPICBUFFERSIZE},
    {MASK_AT(cpicModeNameMask), OPT_CPICMODENAME},
    {MASK_AT(cpicSymbolicDestMask), OPT_SYMBOLICDESTINATION},
    {MASK_AT(cpicTpNameMask), OPT_TPNAME},
    {MASK_AT(cpicPartnerLuNameMask), OPT_PARTNERLUNAME},
    {MASK_AT(ipxBufferSizeMask), OPT_IPXBUFFERSIZE},
    {MASK_AT(ipxServerAddressMask), OPT_IPXSERVERADDRESS},
    {MASK_AT(ipxSocketMask), OPT_IPXSOCKET},
    {MASK_AT(netbiosBufferSizeMask), OPT_NETBIOSBUFFERSIZE},
    {MASK_AT(netbiosNameMask), OPT_NETBIOSNAME},
    {MASK_AT(netbiosServerNameMask), OPT_NETBIOSSERVERNAME},
    {MASK_AT(netbiosTimeOutMask), OPT_NETBIOSTIMEOUT},
    {MASK_AT(lanAdapterMask), OPT_LANADAPTER},
    {MASK_AT(languageMask), OPT_LANGUAGE},
    {MASK_AT(languageTextMask), OPT_LANGUAGE},
    {MASK_AT(dateFormatMask), OPT_DATEFORMAT},
    {MASK_AT(timeFormatMask), OPT_TIMEFORMAT},
    {MASK_AT(numberFormatMask), OPT_NUMBERFORMAT},
    {0, 0},
};

// Sets up an option object separate from the running one, so reading the files here does not go
// through the program's own options. The running object is only borrowed, and the destructor
// leaves it alone.
optionCommonClass::optionCommonClass(hvBool_t withSystemFile, optionObject *runningObject)
    : running(runningObject), withSystem(withSystemFile)
{
    // A failed creation is not reported here. obj stays null, and getClientOptions then returns
    // null.
    obj = new_optionObject(ctGUIBackup, nullptr);
    if (obj)
        obj->optSetClientTypeAny(obj);
    userFile = std::make_unique<optionUserFileClass>(obj);
    // Without the system file this pointer stays null, which is why the other methods test
    // withSystem before they use it.
    if (withSystem)
        systemFile = std::make_unique<optionSystemFileClass>(obj);
}

optionCommonClass::~optionCommonClass()
{
    // The editors go before the option object they were made over.
    userFile.reset();
    systemFile.reset();
    if (obj)
        obj->delete_optionObject(obj);
}

// Keeps a copy of the text, so the caller's string need not outlive the call; a null text is
// stored as an empty one.
void optionCommonClass::fail(PrefsFailure why, const char *text)
{
    failure = why;
    snprintf(failureText, sizeof failureText, "%s", text ? text : "");
}

// Reads environment, user file and, if wanted, system file into obj, in that order, and hands out
// the values obj holds. Null means that an argument or object is missing or that one of the files
// failed to process; error then has the details.
clientOptions *optionCommonClass::getClientOptions(optError *error)
{
    if (!obj || !userFile || !error)
        return nullptr;
    // Drops the lines the editors hold, unsaved changes included, since they may no longer agree
    // with what is about to be read.
    userFile->freeResources();
    if (systemFile)
        systemFile->freeResources();
    obj->optEnvVarInit(obj);
    char name[OPTFILE_PATH_SIZE] = "";
    if (obj->optProcessOptions(obj, OPT_PROC_USER, name, sizeof name, FILE_SOURCE, error) != 0)
        return nullptr;
    if (withSystem) {
        // Clears what the user file's pass left, so that error describes the system file's pass
        // alone.
        error->optErrorReset(error);
        name[0] = '\0';
        if (obj->optProcessOptions(obj, OPT_PROC_SYSTEM, name, sizeof name, FILE_SOURCE, error) != 0)
            return nullptr;
    }
    return obj->optGetOptionP(obj);
}

// Builds one mask byte: source bits first, then at most one of the two write bits. Source 16
// (0x10) with a change going to the user file gives 0x30, with the system file 0x50, and 0x10 when
// the option may not be changed.
uint8 optionCommonClass::maskOf(uint16 id, uint8 sourceByte)
{
    uint8 mask = sourceByte & PREFS_MASK_SOURCE;
    const optionTableEntry *row = optGetRowById(obj, id);
    // With a single file every change goes there. With two, only an option whose row lacks
    // VALID_USER goes to the system file.
    if (!withSystem)
        mask |= PREFS_MASK_USER;
    else if (row && (row->validMode & VALID_USER) == 0)
        mask |= PREFS_MASK_SYSTEM;
    else
        mask |= PREFS_MASK_USER;
    // An unknown option, or one not meant for this platform, is shown but not writable.
    bool off = !row || excludesPlatform(row->environment, obj->priv->environment);
    int forced = 0;
    // Only the running object is asked what the server forces, as obj is filled from the
    // environment and the files. A null or incomplete object, or a failed query, counts as not
    // forced.
    if (running && optObjectComplete(running) && running->optIsOptServerForced(running, id, &forced) == 0 && forced)
        off = true;
    // Just the write bits go; the source bits stay, so the origin of the value can still be shown.
    if (off)
        mask &= uint8(~(PREFS_MASK_USER | PREFS_MASK_SYSTEM));
    return mask;
}

// Fills every mask listed in optOffsetTable and leaves the other fields alone. Returns 0, with the
// record untouched, when the record is null or obj is incomplete.
int optionCommonClass::getBitMasks(optCommonGuiData *record)
{
    if (!record || !optObjectComplete(obj))
        return 0;
    for (const optOffsetEntry *r = optOffsetTable; r->id != 0; r++) {
        uint8 source = 0;
        // The result is not looked at; source starts at 0, so an entry that is not filled in
        // counts as having no source bits.
        obj->optGetSourceEntry(obj, r->id, &source);
        reinterpret_cast<uint8 *>(record)[r->maskOffset] = maskOf(r->id, source);
    }
    return 1;
}

namespace {
// Cut to size - 1 bytes, always terminated.
void copyText(char *to, size_t size, const char *from)
{
    size_t n = from ? strnlen(from, size - 1) : 0;
    if (n)
        memcpy(to, from, n);
    to[n] = '\0';
}

// Splits the one retention number into a flag and a day count: 30 gives pruned with 30 days, while
// 10000, just above the allowed maximum, gives not pruned with 0 days. updateClientData joins them
// again.
void deriveLog(optLogFrame *f, const char *name, uint16 retention, int32 disposition)
{
    copyText(f->pathFileName, sizeof f->pathFileName, name);
    f->size = 1280;
    f->pruned = retention != 10000;
    f->retentionDays = f->pruned ? retention : 0;
    f->min = 0;
    f->max = 9999;
    f->save = disposition == OPT_DISP_SAVE;
}

// Turns a method value into its row in optCommMethodTable, the form protocol is kept in. An
// unknown method falls back to row 0.
int methodIndex(int32 method)
{
    for (int i = 0; i < PREFS_METHOD_ROWS; i++)
        if (optCommMethodTable[i].method == uint32(method))
            return i;
    return 0;
}
}  // namespace

// Translates raw option values into the form the record uses: kilobytes for byte counts, indexes
// from 0 for choices, and limits beside the numbers. The whole record is reset first, so old masks
// and text tails cannot survive. updateClientData does the reverse for the fields it copies.
int optionCommonClass::deriveGuiData(clientOptions *v, optCommonGuiData *r)
{
    if (!v || !r || !optObjectComplete(obj))
        return 0;
    *r = optCommonGuiData{};
    copyText(r->serverName, 65, v->servername);
    copyText(r->nodeName, 65, v->nodeName);
    r->nodeNameSize = 65;
    copyText(r->bookReader, 1280, v->books);
    r->bookReaderSize = 1280;
    r->treeViewAfterBackup = v->guitreeviewafterbackup != 0;
    r->promptBeforeMount = v->tapeprompt == 1;
    // Whole kilobytes only: 26214400 becomes 25600, but 1500 becomes 1 and would go back as 1024.
    r->kBytesPerTrans = v->txnbytelimit / 1024;
    r->kBytesPerTransMin = 300;
    r->kBytesPerTransMax = 25600;
    deriveLog(&r->errorLog, v->errorlogname, v->errorlogretention, v->errorLogDisposition);
    r->compress = v->compression != 0;
    r->continueCompress = v->compressalways != 0;
    r->memoryEfficient = v->memoryefficientbackup != 0;
    r->retryFile = v->changingretries;
    r->retryFileMin = 0;
    r->retryFileMax = 4;
    // One value is spread over a radio index and a flag: 2 and 4 both select radio 2, and 4 also
    // sets replaceReadOnly. Other values than 2, 3 and 4 select radio 0.
    switch (v->replace) {
    case 2: r->replaceRadio = 2; break;
    case 3: r->replaceRadio = 1; break;
    case 4: r->replaceRadio = 2; r->replaceReadOnly = 1; break;
    default: r->replaceRadio = 0; break;
    }
    r->scheduleMode = v->schedmode == 2 ? 1 : 0;
    r->queryHours = v->queryschedperiod;
    r->queryHoursMin = 1;
    r->queryHoursMax = 9999;
    copyText(r->tcpClientAddress, 65, v->tcpclientaddress);
    r->tcpClientAddressSize = 65;
    r->tcpClientPort = v->tcpclientport;
    r->tcpClientPortMin = 1000;
    r->tcpClientPortMax = 32767;
    r->retryPeriod = v->retryperiod;
    r->retryPeriodMin = 1;
    r->retryPeriodMax = 9999;
    r->maxCmdRetries = v->maxcmdretries;
    r->maxCmdRetriesMin = 0;
    r->maxCmdRetriesMax = 9999;
    copyText(r->postScheduleCmd, 1280, v->postschedulecmd);
    r->postScheduleCmdSize = 1280;
    copyText(r->preScheduleCmd, 1280, v->preschedulecmd);
    r->preScheduleCmdSize = 1280;
    deriveLog(&r->schedLog, v->schedlogname, v->schedlogretention, v->schedLogDisposition);
    // A row with environment 0 is marked unavailable whatever excludesPlatform answers. The array
    // has one slot more than there are rows, and that slot stays 0.
    for (int i = 0; i < PREFS_METHOD_ROWS; i++)
        r->methodAvailable[i] = !excludesPlatform(optCommMethodTable[i].environment, obj->priv->environment) &&
                                optCommMethodTable[i].environment != 0;
    r->protocol = methodIndex(v->commmethod);
    r->restartDuration = v->commrestartduration;
    r->restartDurationMin = 0;
    r->restartDurationMax = 9999;
    r->restartInterval = v->commrestartinterval;
    r->restartIntervalMin = 0;
    r->restartIntervalMax = 65535;
    r->useLargeBuffers = v->largecommbuffers != 0;
    copyText(r->namedPipeName, 64, v->namedpipename);
    r->namedPipeNameSize = 63;
    r->sharedMemoryPort = v->shmport;
    r->sharedMemoryPortMin = 1000;
    r->sharedMemoryPortMax = 32767;
    copyText(r->sharedMemoryQueue, 32, v->shmqueuename);
    r->sharedMemoryQueueSize = 31;
    r->tcpBufferSize = int32(v->tcpbuffsize >> 10);
    r->tcpBufferSizeMin = 1;
    r->tcpBufferSizeMax = 512;
    r->tcpNoDelay = v->tcpnodelay != 0;
    r->tcpPort = v->tcpport;
    r->tcpPortMin = 1000;
    r->tcpPortMax = 32767;
    copyText(r->tcpServerAddress, 65, v->tcpserveraddress);
    r->tcpServerAddressSize = 64;
    r->tcpWindowSize = v->tcpwindowsize / 1024;
    r->tcpWindowSizeMin = 1;
    r->tcpWindowSizeMax = 2048;
    r->cpicBufferSize = v->cpicbuffersize / 1024;
    r->cpicBufferSizeMin = 1;
    r->cpicBufferSizeMax = 31;
    copyText(r->cpicModeName, 9, v->cpicmodename);
    r->cpicModeNameSize = 7;
    copyText(r->cpicSymbolicDest, 9, v->symbolicdestination);
    r->cpicSymbolicDestSize = 8;
    copyText(r->cpicTpName, 65, v->tpname);
    r->cpicTpNameSize = 64;
    copyText(r->cpicPartnerLuName, 18, v->partnerluname);
    r->cpicPartnerLuNameSize = 17;
    r->ipxBufferSize = int32(v->ipxbuffersize >> 10);
    r->ipxBufferSizeMin = 1;
    r->ipxBufferSizeMax = 16;
    // Copies a fixed 20 bytes without a terminator; the reset of the larger field has already put
    // zeros behind them. The same holds for the 4 bytes of the socket.
    memcpy(r->ipxServerAddress, v->ipxserveraddress, 20);
    r->ipxServerAddressSize = 20;
    memcpy(r->ipxSocket, v->ipxsocketText, 4);
    r->ipxSocketSize = 20;
    r->netbiosBufferSize = v->netbiosbuffersize / 1024;
    r->netbiosBufferSizeMin = 1;
    r->netbiosBufferSizeMax = 31;
    copyText(r->netbiosName, 17, v->netbiosname);
    r->netbiosNameSize = 16;
    copyText(r->netbiosServerName, 17, v->netbiosservername);
    r->netbiosServerNameSize = 16;
    r->netbiosTimeOut = v->netbiostimeout;
    r->netbiosTimeOutMin = 0;
    r->netbiosTimeOutMax = 120;
    r->lanAdapter = v->lanadapter;
    r->lanAdapterMin = 0;
    r->lanAdapterMax = 1;
    char abbrev[OPT_LANG_ABBREV_SIZE];
    copyText(abbrev, sizeof abbrev, v->languageAbbrev);
    uint32 lang = 0;
    // An abbreviation that cannot be resolved selects language 0.
    r->language = optLangAbbrev2Radio(abbrev, &lang, 1) == 0 ? int32(lang) : 0;
    copyText(r->languageText, 1024, v->language);
    r->languageTextSize = 1023;
    // Option values count from 1 and the record from 0, so 5 becomes 4. A value out of range, such
    // as 6 here, becomes 0 and would go back as 1.
    r->dateFormat = v->dateformat >= 1 && v->dateformat <= 5 ? v->dateformat - 1 : 0;
    r->timeFormat = v->timeformat >= 1 && v->timeformat <= 4 ? v->timeformat - 1 : 0;
    r->numberFormat = v->numberformat >= 1 && v->numberformat <= 6 ? v->numberformat - 1 : 0;
    // Must follow the reset above, which clears the masks. Its result can be ignored because both
    // of its conditions were checked on entry.
    getBitMasks(r);
    r->valid = 1;
    return 1;
}

// Reads the options afresh, keeps one copy in stored as the base for later comparisons, and
// returns a second one that the caller owns.
optCommonGuiData *optionCommonClass::getCommonGuiData(optError *error)
{
    if (!error || !userFile || (withSystem && !systemFile))
        return nullptr;
    clientOptions *values = getClientOptions(error);
    if (!values)
        return nullptr;
    if (!deriveGuiData(values, &stored))
        return nullptr;
    // The masks cleared below belong to this copy only; stored keeps them as maskOf made them.
    optCommonGuiData *record = new optCommonGuiData(stored);
    // Only a file that opens for update may take changes.
    bool userWritable = userFile->openFile("r+") != nullptr;
    // The open was only a test, so the stream is released at once. Mode "r+" neither creates nor
    // truncates a file, so a missing one counts as not writable.
    userFile->freeResources();
    bool systemWritable = false;
    if (withSystem) {
        systemWritable = systemFile->openFile("r+") != nullptr;
        systemFile->freeResources();
    }
    for (const optOffsetEntry *r = optOffsetTable; r->id != 0; r++) {
        uint8 &mask = reinterpret_cast<uint8 *>(record)[r->maskOffset];
        // A mask that loses its write bit here is not redirected to the other file; the field
        // becomes read-only.
        if (withSystem && !systemWritable)
            mask &= uint8(~PREFS_MASK_SYSTEM);
        if (!userWritable)
            mask &= uint8(~PREFS_MASK_USER);
    }
    return record;
}

// Sends one option line to the editor the mask names, changing its list of lines and not yet the
// file on disk. The user bit is tested first and wins if both are set.
int optionCommonClass::setOptionString(optCommonGuiData *data, uint8 mask, const char *line)
{
    if (!line || !userFile || !data || (withSystem && !systemFile))
        return 0;
    if (mask & PREFS_MASK_USER)
        return userFile->setOptionString(line);
    // The server name picks the stanza to edit. Without a system file the line goes to the user
    // file instead.
    if (mask & PREFS_MASK_SYSTEM)
        return withSystem ? systemFile->setOptionString(data->serverName, line) : userFile->setOptionString(line);
    // With neither write bit there is no file to change, and that counts as success.
    return 1;
}

namespace {
// A value that would end the line or its quotes early.
bool unsafeValue(const char *value) { return strpbrk(value, "\"\r\n") != nullptr; }
}  // namespace

// Writes one text field as an option line if it differs from storedText, then brings storedText up
// to date. On 0 storedText is unchanged, and for a bad value or a refused line fail has recorded
// the keyword.
int optionCommonClass::setGuiString(optCommonGuiData *data, const char *keyword, const char *value, char *storedText,
                                    uint8 mask, int size, hvBool_t quoted)
{
    if (!value || !storedText || !keyword)
        return 0;
    // An unchanged value never reaches the editor, so it adds no line for an option the file does
    // not mention.
    if (strcmp(value, storedText) == 0)
        return 1;
    if (unsafeValue(value)) {
        fail(PREFS_BAD_VALUE, keyword);
        return 0;
    }
    char line[2048];
    // NODENAME with the value alpha gives NODENAME "alpha" when quoted and NODENAME alpha when
    // not. An empty unquoted value leaves just the keyword and a blank, the form the editors take
    // as a request to delete the line.
    snprintf(line, sizeof line, quoted ? "%s \"%s\"" : "%s %s", keyword, value);
    if (!setOptionString(data, mask, line)) {
        fail(PREFS_REFUSED_LINE, keyword);
        return 0;
    }
    // Reached only once the line was accepted. Clearing the whole field leaves no tail of a longer
    // old value; size must be the field's full room, or the copy is cut and the next comparison
    // finds a difference.
    memset(storedText, 0, size_t(size));
    snprintf(storedText, size_t(size), "%s", value);
    return 1;
}

// Puts record fields back into raw option values, undoing the conversions of deriveGuiData. It
// changes memory only: no file is written and no mask is consulted.
int optionCommonClass::updateClientData(clientOptions *v, optCommonGuiData *r)
{
    if (!v || !r)
        return 0;
    copyText(v->nodeName, sizeof v->nodeName, r->nodeName);
    copyText(v->books, sizeof v->books, r->bookReader);
    v->guitreeviewafterbackup = r->treeViewAfterBackup;
    v->tapeprompt = r->promptBeforeMount;
    v->txnbytelimit = r->kBytesPerTrans << 10;
    copyText(v->errorlogname, sizeof v->errorlogname, r->errorLog.pathFileName);
    // A log that is not pruned goes back as 10000, whatever retentionDays holds.
    v->errorlogretention = uint16(r->errorLog.pruned ? r->errorLog.retentionDays : 10000);
    v->errorLogDisposition = r->errorLog.save ? OPT_DISP_SAVE : OPT_DISP_DELETE;
    v->compression = r->compress;
    v->compressalways = r->continueCompress;
    v->memoryefficientbackup = r->memoryEfficient;
    v->changingretries = r->retryFile;
    // Radio 1 gives 3, radio 2 gives 4 or 2 depending on replaceReadOnly, and the rest give 1. The
    // flag has no effect outside radio 2.
    v->replace = r->replaceRadio == 1 ? 3 : r->replaceRadio == 2 ? (r->replaceReadOnly ? 4 : 2) : 1;
    v->schedmode = r->scheduleMode == 1 ? 2 : 1;
    v->queryschedperiod = int16(r->queryHours);
    copyText(v->tcpclientaddress, sizeof v->tcpclientaddress, r->tcpClientAddress);
    v->tcpclientport = r->tcpClientPort;
    v->retryperiod = int16(r->retryPeriod);
    v->maxcmdretries = int16(r->maxCmdRetries);
    copyText(v->postschedulecmd, sizeof v->postschedulecmd, r->postScheduleCmd);
    copyText(v->preschedulecmd, sizeof v->preschedulecmd, r->preScheduleCmd);
    copyText(v->schedlogname, sizeof v->schedlogname, r->schedLog.pathFileName);
    v->schedlogretention = uint16(r->schedLog.pruned ? r->schedLog.retentionDays : 10000);
    v->schedLogDisposition = r->schedLog.save ? OPT_DISP_SAVE : OPT_DISP_DELETE;
    // An index outside the table leaves the old method in place instead of reading past the rows.
    if (r->protocol >= 0 && r->protocol < PREFS_METHOD_ROWS)
        v->commmethod = int32(optCommMethodTable[r->protocol].method);
    v->commrestartduration = uint16(r->restartDuration);
    v->commrestartinterval = uint16(r->restartInterval);
    v->largecommbuffers = r->useLargeBuffers;
    v->tcpbuffsize = uint32(r->tcpBufferSize) << 10;
    v->tcpnodelay = r->tcpNoDelay;
    v->tcpport = r->tcpPort;
    copyText(v->tcpserveraddress, sizeof v->tcpserveraddress, r->tcpServerAddress);
    v->tcpwindowsize = r->tcpWindowSize << 10;
    // Stays in force when no table row has the record's language id. The scan relies on the
    // OPT_LANG_END row to stop.
    const char *lang = "ameng";
    for (int i = 0; optLangTable[i].id != OPT_LANG_END; i++)
        if (optLangTable[i].id == uint32(r->language))
            lang = optLangTable[i].suffix;
    copyText(v->languageAbbrev, sizeof v->languageAbbrev, lang);
    // Back to counting from 1: index 4 becomes 5.
    v->dateformat = r->dateFormat + 1;
    v->timeformat = r->timeFormat + 1;
    v->numberformat = r->numberFormat + 1;
    return 1;
}
