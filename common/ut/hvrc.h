// Return codes shared across the common library (0 is success).
#pragma once

enum : unsigned int {
    RC_OK                 = 0,
    RC_NOTHING_FOUND      = 2,     // the server holds nothing that matches the query
    RC_MOUNT_WAIT         = 9,     // the server must mount a volume before it sends the object
    RC_DATA_UNAVAILABLE   = 14,    // the server cannot reach the object's data now
    RC_USER_QUIT          = 101,   // the user ended a wait or cancelled a prompt
    RC_NO_MEMORY          = 102,
    RC_FILE_NOT_FOUND     = 104,
    RC_PATH_NOT_FOUND     = 105,   // a directory to read or walk through does not exist
    RC_ACCESS_DENIED      = 106,
    RC_FILE_EXISTS        = 108,
    RC_INVALID_PARM       = 109,
    RC_BAD_HANDLE         = 110,   // a file-access handle whose check word is wrong or closed
    RC_NO_SPACE           = 111,
    RC_WOULD_BLOCK        = 112,
    RC_BAD_PSWD_LENGTH    = 113,
    RC_INVALID_VALUE      = 113,   // a value the call does not take (a date of an update kind without one)
    RC_CM_BAD_STATE       = 114,   // LZW coder in an invalid state, or a corrupt stream
    RC_NOT_A_FILE         = 116,   // the object is not a file that can be processed
    RC_TOO_MANY_LINKS     = 118,   // a loop of symbolic links
    RC_NAME_TOO_LONG      = 119,   // a name does not fit its buffer
    RC_OBJ_UNREADABLE     = 120,   // the object cannot be read or opened
    RC_FINISHED           = 121,
    RC_BAD_ATTRIB_BLOCK   = 122,   // a network attribute block this client cannot read
    RC_PATH_INVALID       = 124,   // no delimiter left while walking up a path; no file-system facts
    RC_NOT_A_DIRECTORY    = 126,   // an existing part of a path is not a directory
    RC_OUT_OF_SPACE       = 127,   // a second out-of-space answer, handled as RC_NO_SPACE
    RC_PATH_TOO_LONG      = 128,   // a local path of 1024 bytes or more
    RC_CM_BAD_MAGIC       = 129,   // not an LZW stream of ours (magic or width byte)
    RC_CM_BITS_TOO_BIG    = 130,   // LZW stream wider than the expander was set up for
    RC_UNKNOWN_ERROR      = 131,
    RC_RESTORE_BUSY       = 131,   // the restore object is in a run: nothing may be added to it
    RC_FS_NOT_KNOWN       = 133,   // the server has no file space of that name
    RC_PROTOCOL_ERROR     = 136,
    RC_SDB_VERSION        = 150,   // an object data stream of an unknown version
    RC_READ_ERROR         = 152,   // input/output error reading a local file
    RC_AUTH_FAILURE       = 137,
    RC_MORE_DATA          = 140,
    RC_FS_NOT_REGISTERED  = 162,   // the server answered that the file space does not exist
    RC_ENV_VAR_UNSET      = 144,   // an environment variable named in a value is not set
    RC_PAT_NO_ROOM        = 146,   // a compiled pattern does not fit its buffer
    RC_PAT_OPEN_END       = 147,   // a pattern ends inside a class or right after "..."
    RC_PAT_DOTS_NO_SEP_AFTER  = 148,   // "..." not followed by the directory separator
    RC_PAT_DOTS_NO_SEP_BEFORE = 149,   // "..." not after the directory separator
    RC_NO_COMM_METHOD     = 156,
    RC_CONFIRM_NO         = 157,   // the server answered a Confirm with no
    RC_STALE_HANDLE       = 163,   // stale network file handle, or a status call timed out
    RC_IO_ERROR           = 164,   // input/output or communication error of the system
    RC_WRITE_ERROR        = 165,   // input/output error writing a local file
    RC_FILE_TOO_BIG       = 166,
    RC_PSWD_FILE_OPEN     = 168,   // the stored-password file cannot be opened, or is damaged
    RC_MKDIR_DENIED       = 167,   // a directory could not be created: access denied
    RC_UNSAFE_SERVER_NAME = 169,   // a server's name leads outside the restore destination
    RC_UNUSABLE_SERVER_NAME = 170, // a server's name holds a NUL or does not fit this client
    RC_SERVER_COPY_DAMAGED = 172,  // the server could not read its stored copy of the object
    RC_NO_TERMINAL        = 173,   // end of input on the terminal
    RC_PAT_MBCS_IN_CLASS  = 176,   // a multibyte character inside a pattern class
    RC_QUOTE_OPEN         = 177,   // a quoted token without its closing quote
    RC_NULL_SYMLINK       = 180,   // a symbolic link without a target
    RC_POL_DUP_BACKUP_CG  = 181,   // a class of the policy answer carries two backup copy groups
    RC_POL_DUP_ARCHIVE_CG = 182,   // ... two archive copy groups
    RC_POL_NO_DEFAULT     = 183,   // the policy answer names no default class among its classes
    RC_POL_ARCHMC_UNKNOWN = 187,   // the ARCHMC class is not in the policy set
    RC_POL_NO_SET         = 188,   // the server holds no policy set for the node
    RC_POL_DIRMC_UNKNOWN  = 189,   // the DIRMC class is not in the policy set
    RC_POL_DIRMC_NO_BACKUP = 190,  // the DIRMC class has no backup copy group
    RC_SOME_NOT_RESTORED  = 264,   // objects failed, each reported; the restore went on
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
    RC_OPT_NOT_ADMINISTERED = 417, // the server may not set this option
    RC_OPT_USER_SET       = 418,   // a server default for an option the user set: not applied
    RC_OPT_IEFILE_OPEN    = 420,   // the include/exclude file could not be opened
    RC_REOPEN_IMPOSSIBLE  = 500,
    RC_FS_REG_FAILED      = 600,   // the file space could not be registered with the server
    RC_NO_MSG_CATALOG     = 610,
    RC_ERRLOG_OPEN        = 620,
    RC_ERRLOG_WRITE       = 621,
    RC_ERRLOG_NO_NAME     = 622,
    RC_EVENT_EMPTY        = 616,   // an event message formatted to nothing
    RC_EVENT_TOO_LONG     = 623,   // an event message too long for the server
    RC_TXN_NOT_QUEUED     = 814,   // the transaction list left the object out: no failure
    RC_READ_ABORTED       = 830,   // the file's access was revoked while it was read
    RC_CMD_FORK_FAILED    = 901,   // a command's child process could not be created
    RC_NO_ARCHDESC        = 906,   // the server cannot list archive descriptions
    RC_ROOT_READ_ONLY     = 907,   // root may write the file, but its owner-write bit is clear
    RC_NO_CROSS_CLIENT_CNVT = 922,   // attributes of another kind of client are not converted
    RC_WILD_DESCRIPTION   = 924,   // an archive description with wildcard characters
    RC_NQR_RESTART_ITEM_MISSING = 938, // a restarted restore never met the object it restarts from
    RC_API_OUT_OF_SEQ     = 2041,
    RC_API_BAD_HANDLE     = 2014,
};

// Connection failures travel as negative values in the unsigned code.
#define RC_COMM_FAILED     ((unsigned int)-50)
#define RC_HOST_UNKNOWN    ((unsigned int)-53)
#define RC_CONN_SHUTDOWN   ((unsigned int)-58)
// The gateway the options name cannot be reached.
#define RC_GATEWAY_UNREACHABLE ((unsigned int)-150)
