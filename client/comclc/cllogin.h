// The login hook the terminal programs share: the requests' dispatch, the password prompts and the status lines, with each program's own prompts and answers in one record.
#pragma once
#include <cstddef>
#include "common/ut/hvtypes.h"

struct loginStruct_t;

// The lines of one status sub-code (request 6).
struct clStatusLine_t {
    enum Insert : uint8 { NO_INSERT, REQUEST_TEXT, SERVER_NAME };
    uint16 subCode = 0;
    unsigned first = 0;            // message number; 0 none
    unsigned second = 0;           // written after the first; 0 none
    Insert insert = NO_INSERT;     // what the first message takes as its insert
    // Shown only to a process that may prompt (in the terminal's foreground group).
    bool onlyWhenPrompting = false;
};

// What one program does its own way. A null handler answers its request 0 without a word.
struct clLoginProgram_t {
    unsigned passwordPrompt = 0;   // takes the node name as its insert when it has one
    void (*flushOutput)() = nullptr;                     // before a password prompt
    void (*checkInterrupt)() = nullptr;                  // after a password was read
    uint32 (*login)(char *name, uint16 size) = nullptr;  // request 1
    void (*expiredNotice)() = nullptr;                   // request 2: after 11344, before the prompt
    // Request 3 answered without a prompt: true when password was filled.
    bool (*givenPassword)(char *password, uint16 size) = nullptr;
    uint32 (*registration)(const char *node, char *password, uint16 size, char *contact,
                           uint16 contactSize) = nullptr;                   // request 5
    uint32 (*connectionInfo)(const loginStruct_t *login) = nullptr;         // request 8
    // Status lines of the program's own, or its own form of a shared one.
    const clStatusLine_t *status = nullptr;
    size_t statusCount = 0;
};

// The hook's answer to request for program: the handler's result, 0 for the status, the
// connection information and any request the program does not serve.
uint32 clLoginCallback(const clLoginProgram_t &program, uint16 request, loginStruct_t *login);
// The password with echo off after the program's prompt: 0; 137 when the process may not prompt
// or the entry is empty; 173 when the terminal cannot be read (the buffer is then wiped).
uint32 clAskPassword(const clLoginProgram_t &program, const char *node, char *password, uint16 size);

// The host record's slots (common/ut/hvhost.h) for a program's record with static storage.
template <const clLoginProgram_t &program>
uint32 clLoginHook(uint16 request, loginStruct_t *login)
{
    return clLoginCallback(program, request, login);
}
template <const clLoginProgram_t &program>
uint32 clPasswordHook(const char *node, char *password, uint16 size)
{
    return clAskPassword(program, node, password, size);
}
