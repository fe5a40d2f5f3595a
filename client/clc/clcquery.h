// QUERY in hvkc: the subcommands, the paged output the lists share and the line formats of the lists.
#pragma once
#include <cstddef>
#include "common/ut/dates.h"
#include "common/ut/hvtypes.h"

struct Attrib;
struct ServerAttrib;
struct fileSpec_t;
struct CorrSTable;
struct corrSInfo_t;
struct mcEntry_t;
struct RestartList_t;

// QueryBA and PrintQryResp kinds; also the list kinds of HvcDisplayResp with 3 (restartable
// restores), 2 (access rules) and 4 (access rules to delete).
enum { CLC_QRY_BACKUP = 1, CLC_QRY_ARCHIVE = 2, CLC_LIST_RESTART = 3, CLC_LIST_ACCESS = 2,
       CLC_LIST_DELACCESS = 4 };
// Room for one list line: file space, path and name at their longest, and the columns.
enum { CLC_QRY_LINE_SIZE = 4096 };
// The longest text HvcDisplayResp shows of one line.
enum { CLC_DISPLAY_MAX = 2046 };
// HvcDisplayResp's answer for an empty text; copy groups' count for "no limit".
enum { CLC_DISPLAY_EMPTY = 999, CLC_NO_LIMIT = 10000 };
// Room of the size column text: 17 characters and the NUL.
enum { CLC_SIZE_TEXT_SIZE = 18 };
// Attribute origin of an object stored through the client API.
enum { CLC_ORIGIN_API = 2 };

// Subcommands (clcquery.cpp).
int HvcQueryTop();
// kind CLC_QRY_BACKUP or CLC_QRY_ARCHIVE: 0, 1 (sign-on failed) or -1 (reported).
int QueryBA(int kind);
// Lists the answers of the open query: 0 at the end, 101 when the user quit, else the reader's
// code; *count grows by the lines shown.
int PrintQryResp(fileSpec_t *spec, int kind, int *count);
int QuerySched();
int QueryFilespace();
// 0, or 124 without an index array.
int PrintFilespaceTable(CorrSTable *table, corrSInfo_t **index);
int QueryMC();
int DisplayMC(mcEntry_t *mc);
// forDelete 0: QUERY ACCESS; 1: DELETE ACCESS (the list, then the numbers from standard input).
int PrintAccess(int forDelete);
int PrintAccessExit(int rc, const char *line, int forDelete, uint32 *ids, fileSpec_t *spec);
int QueryRE();
void HvcPrintRestQryResp(RestartList_t *list);
// The server's file-space table of the session, made when the command needs it, and its
// release at the command's end (clcquery.cpp; a table the frame made itself stays).
CorrSTable *clcServerTable();
void clcReleaseServerTable();
// DELETE ACCESS: PrintAccess(1) within a command of its own.
int HvcDeleteAccess();

// Paged output (clcdisp.cpp). A new list starts with HvcDisplayStart: the first page gets no
// screen clear. Pages are prompted only with SCROLLPROMPT on and standard output a terminal.
void HvcDisplayStart();
// 0, 101 (the user quit), or CLC_DISPLAY_EMPTY for an empty text.
int HvcDisplayResp(const char *text, int listKind, int *lineCount);
// 0, or 101 (quit).
int CheckPrompt(int *lineCount, int *firstPage, int *noPrompt);
// Whether prompting may happen at all: SCROLLPROMPT on, not switched off, a terminal.
int clcScrollPromptOn();
// Prints the heading of the list the current command shows.
void clcPrintHeading();
// The text of a word message (no inserts) without its line end, cut to size - 1 characters.
void clcMsgWord(unsigned msgNum, char *out, size_t size);

// Line formats (clcqryfmt.cpp); each writes at most size bytes and a NUL (the ScaleFileSize
// forms CLC_QRY_LINE_SIZE bytes).
// The file-space text in front of path: empty for the root file space when the path begins
// with the delimiter.
const char *clcShownFs(const fileSpec_t *spec, const char *path);
// The size column of an object stored through the client API: "API", the size scaled to 11
// digits and its unit letter (T, G, M, K, B), or UNKNOWN for the all-ones sizes.
void clcApiSizeText(uint64 size, char out[CLC_SIZE_TEXT_SIZE]);
void clcBackLine(char *line, size_t size, const char *sizeText, const char *dateText,
                 const char *timeText, const char *mcName, char state, const char *fs,
                 const char *path, const char *name);
void clcArchLine(char *line, size_t size, const char *sizeText, const char *dateText,
                 const char *timeText, const char *fs, const char *path, const char *name,
                 const char *expiration, const char *description);
void clcFsLine(char *line, size_t size, int number, const char *dateText, const char *timeText,
               const char *type, const char *name);
// number < 0: the QUERY ACCESS form without the rule number.
void clcAccessLine(char *line, size_t size, int number, const char *typeWord, const char *node,
                   const char *user, const char *name);
// The lines of an object stored through the client API (attrOrigin 2).
void ScaleFileSizeBa(Attrib attributes, ServerAttrib serverAttributes, char *dateText,
                     char *timeText, char *line, fileSpec_t *spec, char *path, char *name,
                     char *managementClass);
void ScaleFileSizeAr(Attrib attributes, ServerAttrib serverAttributes, char *dateText,
                     char *timeText, char *line, fileSpec_t *spec, char *path, char *name,
                     char *expirationText, char *description);
