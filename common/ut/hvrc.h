// Return codes shared across the common library (0 is success).
#pragma once

enum : unsigned int {
    RC_OK                 = 0,
    RC_USER_QUIT          = 101,   // the user ended a wait or cancelled a prompt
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
    RC_ENV_VAR_UNSET      = 144,   // an environment variable named in a value is not set
    RC_PAT_NO_ROOM        = 146,   // a compiled pattern does not fit its buffer
    RC_PAT_OPEN_END       = 147,   // a pattern ends inside a class or right after "..."
    RC_PAT_DOTS_NO_SEP_AFTER  = 148,   // "..." not followed by the directory separator
    RC_PAT_DOTS_NO_SEP_BEFORE = 149,   // "..." not after the directory separator
    RC_NO_COMM_METHOD     = 156,
    RC_CONFIRM_NO         = 157,   // the server answered a Confirm with no
    RC_STALE_HANDLE       = 163,   // stale network file handle, or a status call timed out
    RC_IO_ERROR           = 164,   // input/output or communication error of the system
    RC_FILE_TOO_BIG       = 166,
    RC_PAT_MBCS_IN_CLASS  = 176,   // a multibyte character inside a pattern class
    RC_QUOTE_OPEN         = 177,   // a quoted token without its closing quote
    RC_OPT_OPTFILE        = 292,   // OPTFILE given to option validation: the program reads it
    RC_OPT_ERROR          = 400,
    RC_OPT_QUOTE          = 402,   // a quoted option value without its closing quote
    RC_OPT_USER_ALLOWED   = 403,   // the user may use the client (USERS, GROUPS)
    RC_OPT_USER_DENIED    = 404,   // the user is neither in USERS nor in a group of GROUPS
    RC_OPT_NO_SERVER_ADDR = 405,   // the server's stanza sets no TCPSERVERADDRESS
    RC_OPT_FILE_OPEN      = 406,   // an options file could not be opened
    RC_OPT_NODENAME_CHAR  = 407,   // a node name with a character that is not allowed
    RC_OPT_NODENAME_HOST  = 408,   // VIRTUALNODENAME equal to the host name
    RC_OPT_NO_STANZA      = 409,   // the system options file has no stanza for the server
    RC_OPT_NOT_GLOBAL     = 410,   // an option before the first SERVERNAME that is not global
    RC_OPT_PAT_NO_ROOM    = 411,   // an include/exclude pattern does not compile (too long, other)
    RC_OPT_PAT_OPEN_END   = 412,   // an include/exclude pattern ends inside a class or after "..."
    RC_OPT_IEFILE_OPEN    = 420,   // the include/exclude file could not be opened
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
