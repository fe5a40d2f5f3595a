// File specifications and volume specifications: construction, copies, setters, composed names and case maps.
#pragma once
#include "common/cu/cuspec.h"

// What the local path parser fills: the file space and the delimiters it compares with.
typedef struct volSpec_t {
    int32 memPool;
    uint32 reserved;
    char *fs;
    char dirDelimiter;
    char volDelimiter[3];
    char dirDelimiterText[2];
    char *volume;
    char *serverName;
    char *agentName;
    int32 connection;
    uint16 tsaType;
    uint32 nameType;
    uint32 isNDS;
    uint32 fsIsUncName;
    uint32 fsIsLocal;
    char driveLetter;
} volSpec_t;

// Target-service types and name spaces the composers know.
enum { FM_TSA_NW_SERVER = 0, FM_TSA_NW_DIRECTORY = 6, FM_TSA_BINDERY = 7, FM_TSA_SSI = 8,
       FM_TSA_FILESYSTEM = 9 };
enum { FM_NAMESPACE_NDS = 8 };
// Which text fmConCat appends to.
enum { FM_CONCAT_PATH = 1, FM_CONCAT_NAME = 2 };

// Construction and release; all give null when the pool has no room.
// A specification in a pool of its own (4 KB chunks); null arguments give empty texts. When no
// pool can be made, message 1075 goes to standard error and the process ends (exit -1).
fileSpec_t *fmNewFileSpec(const char *fs, const char *hl, const char *ll);
// The same inside the caller's pool; no exit.
fileSpec_t *fmMPNewFileSpec(int32 pool, const char *aggrName, const char *fs, const char *hl,
                            const char *ll);
// A copy in the source's own pool: it lives and dies with the source, and deleting either
// releases both. Null for a null source.
fileSpec_t *fmCopyFileSpec(const fileSpec_t *src);
// A copy in pool (null for a null source or pool -1); the reserved words stay zero.
fileSpec_t *fmMPCopyFileSpec(int32 pool, const fileSpec_t *src);
// An independent copy in a new pool, every field included (exit rule of fmNewFileSpec).
fileSpec_t *fmFileSpecDup(const fileSpec_t *src);
// Destroys the object's pool (and so every fmCopyFileSpec copy of it). Null is ignored.
void fmDeleteFileSpec(fileSpec_t *spec);

// Text setters copy into the object's pool (null gives the empty text) and invalidate the
// composed names that contain the field: 0, or RC_NO_MEMORY. The fmMP forms allocate in pool.
RetCode fmSetAggrName(fileSpec_t *spec, const char *name);
RetCode fmMPSetAggrName(int32 pool, fileSpec_t *spec, const char *name);
RetCode fmSetFileSpace(fileSpec_t *spec, const char *name);
RetCode fmMPSetFileSpace(int32 pool, fileSpec_t *spec, const char *name);
RetCode fmSetPathName(fileSpec_t *spec, const char *path);
RetCode fmMPSetPathName(int32 pool, fileSpec_t *spec, const char *path);
RetCode fmSetFileName(fileSpec_t *spec, const char *name);
RetCode fmMPSetFileName(int32 pool, fileSpec_t *spec, const char *name);
// From length counted bytes without a NUL (null gives the empty text).
RetCode fmzSetPathName(fileSpec_t *spec, const char *buffer, uint32 length);
RetCode fmzSetFileName(fileSpec_t *spec, const char *buffer, uint32 length);
RetCode fmSetVolume(fileSpec_t *spec, const char *name);
RetCode fmMPSetVolume(int32 pool, fileSpec_t *spec, const char *name);
RetCode fmSetNTWServer(fileSpec_t *spec, const char *name);
RetCode fmMPSetNTWServer(int32 pool, fileSpec_t *spec, const char *name);
RetCode fmSetNTWAgent(fileSpec_t *spec, const char *name);
RetCode fmMPSetNTWAgent(int32 pool, fileSpec_t *spec, const char *name);
RetCode fmSetDirDelimiter(fileSpec_t *spec, char c);
RetCode fmSetSrvDelimiter(fileSpec_t *spec, char c);
// At most 2 characters are kept.
RetCode fmSetVolDelimiter(fileSpec_t *spec, const char *text);

// Plain stores: 0, nothing invalidated.
RetCode fmSetfsID(fileSpec_t *spec, uint32 fsID);
RetCode fmSetConnection(fileSpec_t *spec, int32 connection);
RetCode fmSetTsaType(fileSpec_t *spec, uint16 tsaType);
RetCode fmSetnwremoteSrv(fileSpec_t *spec, uint32 value);
RetCode fmSetNameSpace(fileSpec_t *spec, uint32 nameSpace);
RetCode fmSetCorrEntry(fileSpec_t *spec, void *entry);
RetCode fmSetMountEntry(fileSpec_t *spec, void *entry);
RetCode fmSetFsIsUncName(fileSpec_t *spec, uint32 flag);
RetCode fmSetFsIsLocal(fileSpec_t *spec, uint32 flag);
RetCode fmSetFnIsRoot(fileSpec_t *spec, uint32 flag);
// Stored in upper case.
RetCode fmSetDriveLetter(fileSpec_t *spec, char letter);

// Appends text to the path (FM_CONCAT_PATH) or the name (FM_CONCAT_NAME); other values change
// nothing and give 0. RC_NO_MEMORY when out of room.
RetCode fmConCat(fileSpec_t *spec, const char *text, int which);
RetCode fmMPConCat(int32 pool, fileSpec_t *spec, const char *text, int which);
// Delimiters for a name type; nothing for the ordinary target-service type 9.
RetCode fmSetDelimiters(fileSpec_t *spec, uint32 nameType);

// Composed names, owned by the object and valid until the next change; null when out of room.
const char *fmGetFullName(fileSpec_t *spec);
const char *fmGetFullPath(fileSpec_t *spec);
const char *fmGetNTWFullName(fileSpec_t *spec);

// fs, hl and ll to upper case in place.
void fmUpperCaseFullName(fileSpec_t *spec);
// Moves the last component of the path into the name, which it replaces.
void fmMoveHLtoLL(fileSpec_t *spec);
// Reverses dot-separated components in place; text before the first dot is dropped. 0, or
// RC_NO_MEMORY; null gives 0.
RetCode fmNDSReverse(char *text);
// With an empty volume, splits fs with the local path parser and takes the file space, server,
// volume, drive letter and the UNC and local flags from it. 0 or the parser's code.
RetCode fmParseUncName(fileSpec_t *spec);
// The main fields to the trace.
void fmPrintFileSpec(const fileSpec_t *spec);

// Upper-cases name in place and writes its case map; *mapLength gets the map bytes touched.
// caseMap must hold (characters + 9) / 8 bytes at least.
void UpperCase(char *name, uint8 *caseMap, uint32 *mapLength);
// Puts back the case a map records.
void MixCase(char *name, const uint8 *caseMap);

// Volume specifications.
// A volume specification in a pool of its own (2 KB chunks), same exit rule as fmNewFileSpec.
volSpec_t *fmNewVolSpec(const char *fs);
void fmDeleteVolSpec(volSpec_t *vs);
RetCode fmSetVolFileSpace(volSpec_t *vs, const char *name);
RetCode fmSetVolumeName(volSpec_t *vs, const char *name);
RetCode fmSetVolNTWServer(volSpec_t *vs, const char *name);
RetCode fmSetVolNTWAgent(volSpec_t *vs, const char *name);
RetCode fmSetVolConnection(volSpec_t *vs, int32 connection);
RetCode fmSetVolTsaType(volSpec_t *vs, uint16 tsaType);
RetCode fmSetVolNameSpace(volSpec_t *vs, uint32 nameType);
RetCode fmSetVolDirDelimiter(volSpec_t *vs, char c);
RetCode fmSetVolVolDelimiter(volSpec_t *vs, const char *text);
RetCode fmSetVolDriveLetter(volSpec_t *vs, char letter);
RetCode fmSetVolFsIsUncName(volSpec_t *vs, uint32 flag);
RetCode fmSetVolFsIsLocal(volSpec_t *vs, uint32 flag);
RetCode fmSetVolDelimiters(volSpec_t *vs, uint32 nameType);
