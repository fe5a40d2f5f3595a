// optionCommonClass: the preferences model; the option values of the two option files as one record with a mask per field, and the changed fields written back as option lines.
#pragma once
#include <cstddef>
#include <cstdio>
#include <memory>
#include "common/ut/hvtypes.h"

struct optionObject;
struct optError;
struct clientOptions;
class optionUserFileClass;
class optionSystemFileClass;

// Mask bits of a field: the source bits of the option, then where a change may be written.
enum : uint8 { PREFS_MASK_SOURCE = 0x1F, PREFS_MASK_USER = 0x20, PREFS_MASK_SYSTEM = 0x40 };
inline bool prefsWritable(uint8 mask) { return (mask & (PREFS_MASK_USER | PREFS_MASK_SYSTEM)) != 0; }

enum { PREFS_METHOD_ROWS = 9, PREFS_METHOD_SLOTS = 10 };

struct optLogFrame {
    char pathFileName[1280] = {};
    int32 size = 0;
    uint8 mask = 0;
    hvBool_t pruned = 0;
    int32 retentionDays = 0;
    int32 min = 0, max = 0;
    hvBool_t save = 0;
    uint8 retentionMask = 0;
};

struct optCommonGuiData {
    int32 valid = 0;
    char serverName[68] = {};
    char nodeName[68] = {}; int32 nodeNameSize = 0; uint8 nodeNameMask = 0;
    char bookReader[1283] = {}; int32 bookReaderSize = 0; uint8 bookReaderMask = 0;
    hvBool_t treeViewAfterBackup = 0; uint8 treeViewAfterBackupMask = 0;
    hvBool_t promptBeforeMount = 0; uint8 promptBeforeMountMask = 0;
    int32 kBytesPerTrans = 0, kBytesPerTransMin = 0, kBytesPerTransMax = 0; uint8 kBytesPerTransMask = 0;
    optLogFrame errorLog = {};
    hvBool_t compress = 0; uint8 compressMask = 0;
    hvBool_t continueCompress = 0; uint8 continueCompressMask = 0;
    hvBool_t memoryEfficient = 0; uint8 memoryEfficientMask = 0;
    int32 retryFile = 0, retryFileMin = 0, retryFileMax = 0; uint8 retryFileMask = 0;
    char *dirMC = nullptr; char **dirMCList = nullptr; uint8 dirMCMask = 0;
    int32 replaceRadio = 0; hvBool_t replaceReadOnly = 0; uint8 replaceMask = 0;
    int32 scheduleMode = 0; uint8 scheduleModeMask = 0;
    int32 queryHours = 0, queryHoursMin = 0, queryHoursMax = 0; uint8 queryHoursMask = 0;
    char tcpClientAddress[67] = {}; int32 tcpClientAddressSize = 0; uint8 tcpClientAddressMask = 0;
    int32 tcpClientPort = 0, tcpClientPortMin = 0, tcpClientPortMax = 0; uint8 tcpClientPortMask = 0;
    int32 retryPeriod = 0, retryPeriodMin = 0, retryPeriodMax = 0; uint8 retryPeriodMask = 0;
    int32 maxCmdRetries = 0, maxCmdRetriesMin = 0, maxCmdRetriesMax = 0; uint8 maxCmdRetriesMask = 0;
    char postScheduleCmd[1281] = {}; int32 postScheduleCmdSize = 0; uint8 postScheduleCmdMask = 0;
    char preScheduleCmd[1283] = {}; int32 preScheduleCmdSize = 0; uint8 preScheduleCmdMask = 0;
    optLogFrame schedLog = {};
    int32 methodAvailable[PREFS_METHOD_SLOTS] = {};
    int32 protocol = 0; uint8 protocolMask = 0;
    int32 restartDuration = 0, restartDurationMin = 0, restartDurationMax = 0; uint8 restartDurationMask = 0;
    int32 restartInterval = 0, restartIntervalMin = 0, restartIntervalMax = 0; uint8 restartIntervalMask = 0;
    hvBool_t useLargeBuffers = 0; uint8 useLargeBuffersMask = 0;
    char namedPipeName[67] = {}; int32 namedPipeNameSize = 0; uint8 namedPipeNameMask = 0;
    int32 sharedMemoryPort = 0, sharedMemoryPortMin = 0, sharedMemoryPortMax = 0; uint8 sharedMemoryPortMask = 0;
    char sharedMemoryQueue[35] = {}; int32 sharedMemoryQueueSize = 0; uint8 sharedMemoryQueueMask = 0;
    int32 tcpBufferSize = 0, tcpBufferSizeMin = 0, tcpBufferSizeMax = 0; uint8 tcpBufferSizeMask = 0;
    hvBool_t tcpNoDelay = 0; uint8 tcpNoDelayMask = 0;
    int32 tcpPort = 0, tcpPortMin = 0, tcpPortMax = 0; uint8 tcpPortMask = 0;
    char tcpServerAddress[67] = {}; int32 tcpServerAddressSize = 0; uint8 tcpServerAddressMask = 0;
    int32 tcpWindowSize = 0, tcpWindowSizeMin = 0, tcpWindowSizeMax = 0; uint8 tcpWindowSizeMask = 0;
    int32 cpicBufferSize = 0, cpicBufferSizeMin = 0, cpicBufferSizeMax = 0; uint8 cpicBufferSizeMask = 0;
    char cpicModeName[11] = {}; int32 cpicModeNameSize = 0; uint8 cpicModeNameMask = 0;
    char cpicSymbolicDest[11] = {}; int32 cpicSymbolicDestSize = 0; uint8 cpicSymbolicDestMask = 0;
    char cpicTpName[67] = {}; int32 cpicTpNameSize = 0; uint8 cpicTpNameMask = 0;
    char cpicPartnerLuName[19] = {}; int32 cpicPartnerLuNameSize = 0; uint8 cpicPartnerLuNameMask = 0;
    int32 ipxBufferSize = 0, ipxBufferSizeMin = 0, ipxBufferSizeMax = 0; uint8 ipxBufferSizeMask = 0;
    char ipxServerAddress[23] = {}; int32 ipxServerAddressSize = 0; uint8 ipxServerAddressMask = 0;
    char ipxSocket[23] = {}; int32 ipxSocketSize = 0; uint8 ipxSocketMask = 0;
    int32 netbiosBufferSize = 0, netbiosBufferSizeMin = 0, netbiosBufferSizeMax = 0; uint8 netbiosBufferSizeMask = 0;
    char netbiosName[19] = {}; int32 netbiosNameSize = 0; uint8 netbiosNameMask = 0;
    char netbiosServerName[19] = {}; int32 netbiosServerNameSize = 0; uint8 netbiosServerNameMask = 0;
    int32 netbiosTimeOut = 0, netbiosTimeOutMin = 0, netbiosTimeOutMax = 0; uint8 netbiosTimeOutMask = 0;
    int32 lanAdapter = 0, lanAdapterMin = 0, lanAdapterMax = 0; uint8 lanAdapterMask = 0;
    int32 language = 0; uint8 languageMask = 0;
    char languageText[1027] = {}; int32 languageTextSize = 0; uint8 languageTextMask = 0;
    int32 dateFormat = 0; uint8 dateFormatMask = 0;
    int32 timeFormat = 0; uint8 timeFormatMask = 0;
    int32 numberFormat = 0; uint8 numberFormatMask = 0;
};

// One row of optOffsetTable: an option id and where its field's mask lies in the record.
struct optOffsetEntry {
    size_t maskOffset = 0;
    uint16 id = 0;
};
extern const optOffsetEntry optOffsetTable[];

// Why the last setCommonGuiData returned 0.
enum PrefsFailure {
    PREFS_OK = 0,
    PREFS_REFUSED_LINE,   // the option layer refused the line of a keyword
    PREFS_BAD_VALUE,      // a value holds a line end or a double quote
    PREFS_SAVE_FAILED,    // a file could not be written (it is as it was)
    PREFS_NO_FILES        // missing editor or record
};

class optionCommonClass {
public:
    // running: the program's option object, asked which options the server forces (may be null).
    optionCommonClass(hvBool_t withSystemFile, optionObject *running);
    ~optionCommonClass();
    optionCommonClass(const optionCommonClass &) = delete;
    optionCommonClass &operator=(const optionCommonClass &) = delete;

    // A new record (delete it with delete), or null with the option error in error.
    optCommonGuiData *getCommonGuiData(optError *error);
    // Writes every field that differs from the stored copy and saves the files whose lines
    // changed. The stored copy takes the new values only once every save succeeded. 1, or 0
    // (nothing saved when a line is refused; cgFailure says why).
    int setCommonGuiData(optCommonGuiData *data);
    clientOptions *getClientOptions(optError *error);
    int deriveGuiData(clientOptions *values, optCommonGuiData *record);
    int updateClientData(clientOptions *values, optCommonGuiData *record);
    int getBitMasks(optCommonGuiData *record);
    int getDirMCList(char ***list)
    {
        if (list)
            *list = nullptr;
        return 0;
    }
    int setOptionString(optCommonGuiData *data, uint8 mask, const char *line);
    int setGuiString(optCommonGuiData *data, const char *keyword, const char *value, char *stored, uint8 mask, int size,
                     hvBool_t quoted);
    void printCommonGuiData(FILE *out, optCommonGuiData *data);
    void printLogFrame(FILE *out, optLogFrame *frame);

    PrefsFailure cgFailure() const { return failure; }
    // The keyword of the refused line or value, or the path of the file not saved.
    const char *cgFailureText() const { return failureText; }
    const optCommonGuiData &cgStored() const { return stored; }
    optionUserFileClass *cgUserFile() { return userFile.get(); }
    optionSystemFileClass *cgSystemFile() { return systemFile.get(); }

private:
    uint8 maskOf(uint16 id, uint8 sourceByte);
    void fail(PrefsFailure why, const char *text);
    bool writeAll(optCommonGuiData *data, optCommonGuiData *pending);

    std::unique_ptr<optionUserFileClass> userFile;
    std::unique_ptr<optionSystemFileClass> systemFile;
    optionObject *obj = nullptr;
    optionObject *running = nullptr;
    optCommonGuiData stored = {};
    hvBool_t withSystem = 0;
    PrefsFailure failure = PREFS_OK;
    char failureText[1280] = {};
};
