// optionCommonClass: the preferences model; the option values of the two option files as one record with a mask per field, and the changed fields written back as option lines.
#pragma once
#include <cstddef>
#include <cstdio>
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
    char pathFileName[1280];
    int32 size;
    uint8 mask;
    hvBool_t pruned;
    int32 retentionDays;
    int32 min, max;
    hvBool_t save;
    uint8 retentionMask;
};

struct optCommonGuiData {
    int32 valid;
    char serverName[68];
    char nodeName[68]; int32 nodeNameSize; uint8 nodeNameMask;
    char bookReader[1283]; int32 bookReaderSize; uint8 bookReaderMask;
    hvBool_t treeViewAfterBackup; uint8 treeViewAfterBackupMask;
    hvBool_t promptBeforeMount; uint8 promptBeforeMountMask;
    int32 kBytesPerTrans, kBytesPerTransMin, kBytesPerTransMax; uint8 kBytesPerTransMask;
    optLogFrame errorLog;
    hvBool_t compress; uint8 compressMask;
    hvBool_t continueCompress; uint8 continueCompressMask;
    hvBool_t memoryEfficient; uint8 memoryEfficientMask;
    int32 retryFile, retryFileMin, retryFileMax; uint8 retryFileMask;
    char *dirMC; char **dirMCList; uint8 dirMCMask;
    int32 replaceRadio; hvBool_t replaceReadOnly; uint8 replaceMask;
    int32 scheduleMode; uint8 scheduleModeMask;
    int32 queryHours, queryHoursMin, queryHoursMax; uint8 queryHoursMask;
    char tcpClientAddress[67]; int32 tcpClientAddressSize; uint8 tcpClientAddressMask;
    int32 tcpClientPort, tcpClientPortMin, tcpClientPortMax; uint8 tcpClientPortMask;
    int32 retryPeriod, retryPeriodMin, retryPeriodMax; uint8 retryPeriodMask;
    int32 maxCmdRetries, maxCmdRetriesMin, maxCmdRetriesMax; uint8 maxCmdRetriesMask;
    char postScheduleCmd[1281]; int32 postScheduleCmdSize; uint8 postScheduleCmdMask;
    char preScheduleCmd[1283]; int32 preScheduleCmdSize; uint8 preScheduleCmdMask;
    optLogFrame schedLog;
    int32 methodAvailable[PREFS_METHOD_SLOTS];
    int32 protocol; uint8 protocolMask;
    int32 restartDuration, restartDurationMin, restartDurationMax; uint8 restartDurationMask;
    int32 restartInterval, restartIntervalMin, restartIntervalMax; uint8 restartIntervalMask;
    hvBool_t useLargeBuffers; uint8 useLargeBuffersMask;
    char namedPipeName[67]; int32 namedPipeNameSize; uint8 namedPipeNameMask;
    int32 sharedMemoryPort, sharedMemoryPortMin, sharedMemoryPortMax; uint8 sharedMemoryPortMask;
    char sharedMemoryQueue[35]; int32 sharedMemoryQueueSize; uint8 sharedMemoryQueueMask;
    int32 tcpBufferSize, tcpBufferSizeMin, tcpBufferSizeMax; uint8 tcpBufferSizeMask;
    hvBool_t tcpNoDelay; uint8 tcpNoDelayMask;
    int32 tcpPort, tcpPortMin, tcpPortMax; uint8 tcpPortMask;
    char tcpServerAddress[67]; int32 tcpServerAddressSize; uint8 tcpServerAddressMask;
    int32 tcpWindowSize, tcpWindowSizeMin, tcpWindowSizeMax; uint8 tcpWindowSizeMask;
    int32 cpicBufferSize, cpicBufferSizeMin, cpicBufferSizeMax; uint8 cpicBufferSizeMask;
    char cpicModeName[11]; int32 cpicModeNameSize; uint8 cpicModeNameMask;
    char cpicSymbolicDest[11]; int32 cpicSymbolicDestSize; uint8 cpicSymbolicDestMask;
    char cpicTpName[67]; int32 cpicTpNameSize; uint8 cpicTpNameMask;
    char cpicPartnerLuName[19]; int32 cpicPartnerLuNameSize; uint8 cpicPartnerLuNameMask;
    int32 ipxBufferSize, ipxBufferSizeMin, ipxBufferSizeMax; uint8 ipxBufferSizeMask;
    char ipxServerAddress[23]; int32 ipxServerAddressSize; uint8 ipxServerAddressMask;
    char ipxSocket[23]; int32 ipxSocketSize; uint8 ipxSocketMask;
    int32 netbiosBufferSize, netbiosBufferSizeMin, netbiosBufferSizeMax; uint8 netbiosBufferSizeMask;
    char netbiosName[19]; int32 netbiosNameSize; uint8 netbiosNameMask;
    char netbiosServerName[19]; int32 netbiosServerNameSize; uint8 netbiosServerNameMask;
    int32 netbiosTimeOut, netbiosTimeOutMin, netbiosTimeOutMax; uint8 netbiosTimeOutMask;
    int32 lanAdapter, lanAdapterMin, lanAdapterMax; uint8 lanAdapterMask;
    int32 language; uint8 languageMask;
    char languageText[1027]; int32 languageTextSize; uint8 languageTextMask;
    int32 dateFormat; uint8 dateFormatMask;
    int32 timeFormat; uint8 timeFormatMask;
    int32 numberFormat; uint8 numberFormatMask;
};

// One row of optOffsetTable: an option id and where its field's mask lies in the record.
struct optOffsetEntry {
    size_t maskOffset;
    uint16 id;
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
    optionUserFileClass *cgUserFile() { return userFile; }
    optionSystemFileClass *cgSystemFile() { return systemFile; }

private:
    uint8 maskOf(uint16 id, uint8 sourceByte);
    void fail(PrefsFailure why, const char *text);
    bool writeAll(optCommonGuiData *data, optCommonGuiData *pending);

    optionUserFileClass *userFile;
    optionSystemFileClass *systemFile;
    optionObject *obj;
    optionObject *running;
    optCommonGuiData stored;
    hvBool_t withSystem;
    PrefsFailure failure;
    char failureText[1280];
};
