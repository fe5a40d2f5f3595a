// Return codes shared across the common library (0 is success).
#pragma once

enum : unsigned int {
    RC_OK                 = 0,
    RC_NO_MEMORY          = 102,
    RC_FILE_NOT_FOUND     = 104,
    RC_ACCESS_DENIED      = 106,
    RC_FILE_EXISTS        = 108,
    RC_INVALID_PARM       = 109,
    RC_NO_SPACE           = 111,
    RC_WOULD_BLOCK        = 112,
    RC_BAD_PSWD_LENGTH    = 113,
    RC_CM_BAD_STATE       = 114,   // LZW coder in an invalid state, or a corrupt stream
    RC_TOO_MANY_LINKS     = 118,   // a loop of symbolic links
    RC_NAME_TOO_LONG      = 119,   // a name does not fit its buffer
    RC_FINISHED           = 121,
    RC_CM_BAD_MAGIC       = 129,   // not an LZW stream of ours (magic or width byte)
    RC_CM_BITS_TOO_BIG    = 130,   // LZW stream wider than the expander was set up for
    RC_UNKNOWN_ERROR      = 131,
    RC_PROTOCOL_ERROR     = 136,
    RC_AUTH_FAILURE       = 137,
    RC_MORE_DATA          = 140,
    RC_PAT_NO_ROOM        = 146,   // a compiled pattern does not fit its buffer
    RC_PAT_OPEN_END       = 147,   // a pattern ends inside a class or right after "..."
    RC_PAT_DOTS_NO_SEP_AFTER  = 148,   // "..." not followed by the directory separator
    RC_PAT_DOTS_NO_SEP_BEFORE = 149,   // "..." not after the directory separator
    RC_NO_COMM_METHOD     = 156,
    RC_STALE_HANDLE       = 163,   // stale network file handle, or a status call timed out
    RC_IO_ERROR           = 164,   // input/output or communication error of the system
    RC_FILE_TOO_BIG       = 166,
    RC_PAT_MBCS_IN_CLASS  = 176,   // a multibyte character inside a pattern class
    RC_QUOTE_OPEN         = 177,   // a quoted token without its closing quote
    RC_OPT_ERROR          = 400,
    RC_REOPEN_IMPOSSIBLE  = 500,
    RC_NO_MSG_CATALOG     = 610,
    RC_ERRLOG_OPEN        = 620,
    RC_ERRLOG_WRITE       = 621,
    RC_ERRLOG_NO_NAME     = 622,
    RC_CMD_FORK_FAILED    = 901,   // a command's child process could not be created
    RC_NO_CROSS_CLIENT_CNVT = 922,   // attributes of another kind of client are not converted
    RC_API_OUT_OF_SEQ     = 2041,
    RC_API_BAD_HANDLE     = 2014,
};

// Connection failures travel as negative values in the unsigned code.
#define RC_COMM_FAILED     ((unsigned int)-50)
#define RC_HOST_UNKNOWN    ((unsigned int)-53)
#define RC_CONN_SHUTDOWN   ((unsigned int)-58)
