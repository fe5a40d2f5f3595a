// Option validation: the entries (keyword, platform, program, source checks) and the value rules.
#include <gtest/gtest.h>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "common/nls/veqnls.h"
#include "common/opt/optobj.h"
#include "common/opt/optvalid.h"
#include "common/ut/hvrc.h"
#include "heapcount.h"
#include "optguards.h"

static const char trSrcFile[] = "optvalid_test.cpp";

namespace {

using Render = std::function<std::string(const clientOptions &)>;

template <class T> Render num(T clientOptions::*m)
{
    return [m](const clientOptions &v) { return std::to_string((long long)(v.*m)); };
}
template <size_t N> Render txt(char (clientOptions::*m)[N])
{
    return [m](const clientOptions &v) { return std::string(v.*m, strnlen(v.*m, N)); };
}
Render ptxt(char *clientOptions::*m)
{
    return [m](const clientOptions &v) { return v.*m ? std::string(v.*m) : "(null)"; };
}
Render bytes(const uint8 *(*pick)(const clientOptions &), size_t n)
{
    return [pick, n](const clientOptions &v) {
        std::string s;
        char h[3];
        for (size_t i = 0; i < n; i++) {
            snprintf(h, sizeof h, "%02x", pick(v)[i]);
            s += h;
        }
        return s;
    };
}

struct RuleCase {
    std::string statement;
    RetCode rc;
    Render field;
    std::string expect;   // the field afterwards: a refused value leaves the default
};

// Every case runs twice on a fresh object: checking only (the same answer, and the values
// record must not change by one byte), then storing.
void runCases(int32 clientType, const std::vector<RuleCase> &cases)
{
    for (const RuleCase &c : cases) {
        SCOPED_TRACE(c.statement);
        NlsGuard nlsBack;
        optionObject *obj = new_optionObject(clientType, nullptr);
        ASSERT_NE(obj, nullptr);
        std::vector<char> before(sizeof(clientOptions));
        memcpy(before.data(), obj->values, before.size());
        EXPECT_EQ(optTestValidate(obj, c.statement, 0), c.rc);
        EXPECT_EQ(memcmp(before.data(), obj->values, before.size()), 0) << "check changed the record";
        EXPECT_EQ(optTestValidate(obj, c.statement, 1), c.rc);
        EXPECT_EQ(c.field(*obj->values), c.expect);
        delete_optionObject(obj);
    }
}

TEST(OptValueRules, Numbers)
{
    auto port = num(&clientOptions::tcpport);
    runCases(ctCLBackup, {
        {"TCPPORT 1500", 0, port, "1500"},
        {"TCPPORT 32767", 0, port, "32767"},
        {"TCPPORT 999", 400, port, "1500"},
        {"TCPPORT 32768", 400, port, "1500"},
        {"TCPPORT +1500", 400, port, "1500"},
        {"TCPPORT 15OO", 400, port, "1500"},
        {"TCPPORT", 400, port, "1500"},
        // Wraps to 1500 in 32 bits; and far beyond 64 bits.
        {"TCPPORT 4294968796", 400, port, "1500"},
        {"TCPPORT 18446744073709553116", 400, port, "1500"},
        {"TCPPORT 00001501", 0, port, "1501"},
        // 16-bit fields: 65537 would wrap to 1.
        {"MAXCMDRETRIES 9999", 0, num(&clientOptions::maxcmdretries), "9999"},
        {"MAXCMDRETRIES 65537", 400, num(&clientOptions::maxcmdretries), "2"},
        {"MAXCMDRETRIES 32768", 400, num(&clientOptions::maxcmdretries), "2"},
        {"COMMRESTARTINTERVAL 65535", 0, num(&clientOptions::commrestartinterval), "65535"},
        {"COMMRESTARTINTERVAL 65536", 400, num(&clientOptions::commrestartinterval), "15"},
        // Unbounded numbers still fit their field.
        {"CONFIRMBTWDATAVERB 65535", 0, num(&clientOptions::confirmbtwdataverb), "65535"},
        {"CONFIRMBTWDATAVERB 65536", 400, num(&clientOptions::confirmbtwdataverb), "0"},
        {"CONFIRMBTWDATAVERB 12a", 400, num(&clientOptions::confirmbtwdataverb), "0"},
        {"ENDTXNWAIT 2147483647", 0, num(&clientOptions::endtxnwait), "2147483647"},
        {"ENDTXNWAIT 2147483648", 400, num(&clientOptions::endtxnwait), "0"},
        // 0 or 10..10000 KB.
        {"TRACEMAX 0", 0, num(&clientOptions::tracemax), "0"},
        {"TRACEMAX 5", 400, num(&clientOptions::tracemax), "0"},
        {"TRACEMAX 10", 0, num(&clientOptions::tracemax), "10240"},
        {"TRACEMAX 10001", 400, num(&clientOptions::tracemax), "0"},
    });
}

TEST(OptValueRules, SizesWithUnits)
{
    auto txn = num(&clientOptions::txnbytelimit);
    auto cfs = num(&clientOptions::confirmfilesize);
    auto mig = num(&clientOptions::minmigfilesize);
    auto buf = num(&clientOptions::tcpbuffsize);
    runCases(ctCLBackup, {
        {"TXNBYTELIMIT 2048", 0, txn, "2097152"},
        {"TXNBYTELIMIT 300", 0, txn, "307200"},
        {"TXNBYTELIMIT 25600", 0, txn, "26214400"},
        {"TXNBYTELIMIT 25601", 400, txn, "2072576"},
        {"TXNBYTELIMIT 299", 400, txn, "2072576"},
        {"TCPWINDOWSIZE 2048", 0, num(&clientOptions::tcpwindowsize), "2096128"},
        {"TCPWINDOWSIZE 1", 0, num(&clientOptions::tcpwindowsize), "1024"},
        {"TCPWINDOWSIZE 2049", 400, num(&clientOptions::tcpwindowsize), "32768"},
        {"TCPBUFFSIZE 512", 0, buf, "524287"},
        {"TCPBUFFSIZE 32", 0, buf, "32768"},
        {"TCPBUFFSIZE 0", 400, buf, "31744"},
        {"TCPBUFFSIZE 513", 400, buf, "31744"},
        // 2^32 + 512: a 32-bit conversion would make it 512.
        {"TCPBUFFSIZE 4294967808", 400, buf, "31744"},
        // (n + 1) KB in a signed 32-bit field.
        {"CONFIRMFILESIZE 0", 0, cfs, "1024"},
        {"CONFIRMFILESIZE 2047", 0, cfs, "2097152"},
        {"CONFIRMFILESIZE 2097150", 0, cfs, "2147482624"},
        {"CONFIRMFILESIZE 2097151", 400, cfs, "2097152"},
        // Kilobytes in an unsigned 32-bit field: the byte count must fit too.
        {"MINMIGFILESIZE 4194303", 0, mig, "4294966272"},
        {"MINMIGFILESIZE 4194304", 400, mig, "0"},
        {"MINMIGFILESIZE 4294967295", 400, mig, "0"},
    });
}

TEST(OptValueRules, YesNoAndChoices)
{
    auto comp = num(&clientOptions::compression);
    auto repl = num(&clientOptions::replace);
    auto sched = num(&clientOptions::schedmode);
    auto action = num(&clientOptions::schedcompleteaction);
    auto comm = num(&clientOptions::commmethod);
    auto pw = num(&clientOptions::passwordaccess);
    runCases(ctCLBackup, {
        {"COMPRESSION yes", 0, comp, "1"},
        {"COMPRESSION Off", 0, comp, "0"},
        {"COMPRESSION maybe", 400, comp, "0"},
        {"COMPRESSION", 400, comp, "0"},
        {"SUBDIR yes", 0, num(&clientOptions::subdir), "1"},
        {"SUBDIR no", 0, num(&clientOptions::subdir), "2"},
        {"REPLACE all", 0, repl, "4"},
        {"REPLACE prompt", 0, repl, "1"},
        {"REPLACE no", 0, repl, "3"},
        {"REPLACE yes", 0, repl, "2"},
        {"REPLACE xyz", 400, repl, "1"},
        {"QUIET whatever follows", 0, num(&clientOptions::verbose), "0"},
        {"VERBOSE whatever follows", 0, num(&clientOptions::verbose), "4"},
        {"SCHEDMODE P", 400, sched, "1"},
        {"SCHEDMODE PR", 0, sched, "2"},
        {"SCHEDMODE po", 0, sched, "1"},
        {"SCHEDCOMPLETEACTION q", 0, action, "1"},
        {"SCHEDCOMPLETEACTION shut", 0, action, "2"},
        {"SCHEDCOMPLETEACTION shu", 400, action, "0"},
        {"SCHEDCOMPLETEACTION", 400, action, "0"},
        {"COMMMETHOD tcp", 0, comm, "1"},
        {"COMMMETHOD VANTS", 0, comm, "12"},
        {"COMMMETHOD NETBIOS", 400, comm, "1"},
        {"COMMMETHOD SHAREDMEM", 400, comm, "1"},
        {"COMMMETHOD SLIP", 0, num(&clientOptions::tcpOverSLIP), "1"},
        {"COMMMETHOD SLI", 400, comm, "1"},
        {"PASSWORDACCESS g", 0, pw, "1"},
        {"PASSWORDACCESS Prompt", 0, pw, "0"},
        {"PASSWORDACCESS never", 400, pw, "0"},
        {"GUIFILESYSINFO l", 0, num(&clientOptions::guifilesysinfo), "1"},
        {"GUIFILESYSINFO x", 400, num(&clientOptions::guifilesysinfo), "0"},
        {"DATEFORMAT x", 0, num(&clientOptions::dateformat), "0"},
        {"DATEFORMAT 5", 0, num(&clientOptions::dateformat), "5"},
        {"DATEFORMAT 6", 400, num(&clientOptions::dateformat), "0"},
        // 2^32 + 3: atoi would wrap into the range.
        {"DATEFORMAT 4294967299", 400, num(&clientOptions::dateformat), "0"},
        {"TIMEFORMAT 4", 0, num(&clientOptions::timeformat), "4"},
        {"TIMEFORMAT 5", 400, num(&clientOptions::timeformat), "0"},
        {"NUMBERFORMAT 0", 400, num(&clientOptions::numberformat), "0"},
        {"NUMBERFORMAT 6", 0, num(&clientOptions::numberformat), "6"},
    });
    runCases(ctCLSpaceMGT, {
        {"OPTIONFORMAT sh", 0, num(&clientOptions::optionformat), "1"},
        {"OPTIONFORMAT s", 400, num(&clientOptions::optionformat), "0"},
    });
}

TEST(OptValueRules, NamesPathsAndLengths)
{
    auto srv = txt(&clientOptions::servername);
    auto mail = txt(&clientOptions::mailprog);
    auto pwdir = txt(&clientOptions::hv_pw);
    std::string name64(64, 'n'), name65(65, 'n');
    std::string use1023(1023, 'u'), use1024(1024, 'u');
    Render net = bytes([](const clientOptions &v) -> const uint8 * { return v.ipxNetwork; }, 4);
    Render node = bytes([](const clientOptions &v) -> const uint8 * { return v.ipxNode; }, 6);
    Render ipxAddress = [net, node](const clientOptions &v) { return net(v) + ":" + node(v); };
    runCases(ctCLBackup, {
        {"SERVERNAME srv1", 0, srv, "SRV1"},
        {"SERVERNAME " + name64, 0, srv, std::string(64, 'N')},
        {"SERVERNAME " + name65, 400, srv, ""},
        {"SERVERNAME", 400, srv, ""},
        {"TPNAME MixedCase", 0, txt(&clientOptions::tpname), "MixedCase"},
        {"PASSWORD secret", 0, txt(&clientOptions::curVerifier), "SECRET"},
        {"SYMBOLICDESTINATION ab", 0, txt(&clientOptions::symbolicdestination), "ab      "},
        {"CLIENTUSE " + use1023, 0, txt(&clientOptions::clientuse), std::string(1023, 'U')},
        // A token longer than the keyword buffer is refused, never cut or overrun.
        {"CLIENTUSE " + use1024, 400, txt(&clientOptions::clientuse), ""},
        {"MAILPROG mail -s x", 400, mail, ""},
        {"MAILPROG   /usr/bin/mail -s x", 0, mail, "/usr/bin/mail -s x"},
        {"MAILPROG", 0, mail, ""},
        {"MAILPROG /" + std::string(126, 'm'), 0, mail, "/" + std::string(126, 'm')},
        // A cut command line would run something else.
        {"MAILPROG /" + std::string(127, 'm'), 400, mail, ""},
        {"PASSWORDDIR '/my dir/Pw'", 0, pwdir, "/my dir/Pw"},
        {"PASSWORDDIR '/my dir", 402, pwdir, ""},
        {"PASSWORDDIR /a'b", 402, pwdir, ""},
        {"SCHEDLOGNAME", 400, txt(&clientOptions::schedlogname), "hvksched.log"},
        {"SCHEDLOGNAME \"/var/log/my sched.log\"", 0, txt(&clientOptions::schedlogname),
         "/var/log/my sched.log"},
        {"DIRMC   mymc  ", 0, [](const clientOptions &v) {
             return v.dirMC.mcName ? std::string(v.dirMC.mcName) : "(null)"; }, "mymc"},
        {"INCLEXCL  /etc/ie file ", 0, ptxt(&clientOptions::inclexcl), "/etc/ie file"},
        {"INCLEXCL   ", 0, ptxt(&clientOptions::inclexcl), "(null)"},
        {"OPTFILE /x", 292, txt(&clientOptions::optfile), ""},
        {"ERRORLOGNAME /var/log/My.log", 0, txt(&clientOptions::errorlogname), "/var/log/My.log"},
        {"IPXSERVERADDRESS 0123456789abcdefABCD", 0, ipxAddress, "01234567:89abcdefabcd"},
        {"IPXSERVERADDRESS 0123456789abcdefABC", 400, ipxAddress, "00000000:000000000000"},
        {"IPXSERVERADDRESS 0123456789abcdefABCX", 400, ipxAddress, "00000000:000000000000"},
        {"IPXSOCKET 85g3", 400,
         bytes([](const clientOptions &v) -> const uint8 * { return v.ipxSocket; }, 2), "8522"},
        {"IPXSOCKET 1a2B", 0,
         bytes([](const clientOptions &v) -> const uint8 * { return v.ipxSocket; }, 2), "1a2b"},
    });
}

// The schedule commands set their wait flags; an empty command blocks scheduled commands.
TEST(OptValueRules, ScheduleCommands)
{
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    clientOptions *v = obj->values;
    EXPECT_EQ(optTestValidate(obj, "PRESCHEDULECMD 'echo pre'"), 0u);
    EXPECT_STREQ(v->preschedulecmd, "echo pre");
    EXPECT_EQ(v->waitforPreCmd, 1);
    EXPECT_EQ(optTestValidate(obj, "PRENSCHEDULECMD 'echo pre2'"), 0u);
    EXPECT_STREQ(v->prenschedulecmd, "echo pre2");
    EXPECT_EQ(v->waitforPreCmd, 0);
    EXPECT_EQ(optTestValidate(obj, "POSTSCHEDULECMD ''"), 0u);
    EXPECT_EQ(v->waitforPostCmd, 1);
    EXPECT_EQ(v->blockCmd, 1);
    EXPECT_STREQ(v->postschedulecmd, "");
    EXPECT_EQ(optTestValidate(obj, "POSTSCHEDULECMD 'unclosed"), 402u);
    delete_optionObject(obj);
}

TEST(OptValueRules, NumberFormatSetsTheSeparators)
{
    NlsGuard back;
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    const char expect[6][2] = {{',', '.'}, {',', ','}, {' ', ','}, {' ', '.'}, {'.', ','}, {'\'', ','}};
    for (int n = 1; n <= 6; n++) {
        EXPECT_EQ(optTestValidate(obj, "NUMBERFORMAT " + std::to_string(n)), 0u);
        EXPECT_EQ(nls.thousandsSep, expect[n - 1][0]) << n;
        EXPECT_EQ(nls.decimalPoint, expect[n - 1][1]) << n;
        EXPECT_EQ(nls.decimalPoint2, expect[n - 1][1]) << n;
    }
    // Checking only leaves the separators alone.
    EXPECT_EQ(optTestValidate(obj, "NUMBERFORMAT 1", 0), 0u);
    EXPECT_EQ(nls.thousandsSep, '\'');
    delete_optionObject(obj);
}

std::string shownMessages;
void captureMessage(const char *text)
{
    shownMessages += text;
}

// An error log name that cannot serve leaves the log where it is, and the user is told both.
TEST(OptValueRules, UnusableErrorLogNameKeepsTheLog)
{
    EnvGuard env;
    env.set("LC_ALL", "C");
    nlOutputRoutine_t routines[NL_SEVERITIES];
    for (auto &r : routines)
        r = captureMessage;
    ASSERT_NE(newNlsGlobalObject(routines), nullptr);
    char repo[NL_REPOSITORY_NAME_SIZE] = "";
    ASSERT_EQ(nlinit(repo, 10, nullptr, HV_TEST_CATALOG_DIR), 0);
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    strcpy(obj->values->errorlogname, "/var/log/current.log");
    for (std::string value : {std::string(""), "'" + std::string(1300, 'e') + "'"}) {
        shownMessages.clear();
        EXPECT_EQ(optTestValidate(obj, "ERRORLOGNAME " + value), 0u);
        EXPECT_STREQ(obj->values->errorlogname, "/var/log/current.log");
        EXPECT_NE(shownMessages.find("name '" + value.substr(value.empty() ? 0 : 1, 20)),
                  std::string::npos) << shownMessages;
        EXPECT_NE(shownMessages.find("'/var/log/current.log'"), std::string::npos) << shownMessages;
    }
    EXPECT_EQ(optTestValidate(obj, "ERRORLOGNAME 'open"), 402u);
    EXPECT_EQ(optTestValidate(obj, "ERRORLOGNAME '" + std::string(1279, 'e') + "'"), 0u);
    EXPECT_EQ(strlen(obj->values->errorlogname), 1279u);
    delete_optionObject(obj);
    nlterm();
    destroyNlsGlobalObject();
}

// Replacing a text option frees the text it replaces; the object frees the last one.
TEST(OptValueRules, TextOptionsDoNotLeak)
{
    delete_optionObject(new_optionObject(ctCLBackup, nullptr));
    uint32 before = HeapBusyBlocks();
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(optTestValidate(obj, "INCLEXCL /etc/ie" + std::to_string(i)), 0u);
        EXPECT_EQ(optTestValidate(obj, "DIRMC class" + std::to_string(i)), 0u);
    }
    EXPECT_STREQ(obj->values->inclexcl, "/etc/ie4");
    delete_optionObject(obj);
    EXPECT_EQ(HeapBusyBlocks(), before);
}

// Keyword, platform, program and source checks come before any rule.
TEST(OptValidation, Entries)
{
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    clientOptions *v = obj->values;
    EXPECT_EQ(optTestValidate(obj, "compression yes"), 109u);   // keywords are upper-cased by callers
    EXPECT_EQ(optTestValidate(obj, "# comment"), 109u);
    EXPECT_EQ(optTestValidate(obj, ""), 400u);
    EXPECT_EQ(optTestValidate(obj, "   "), 400u);
    EXPECT_EQ(optTestValidate(obj, std::string(1100, 'K') + " x"), 109u);
    EXPECT_EQ(optTestValidate(obj, "COMPRESS yes"), 109u);       // one letter short of the minimum
    EXPECT_EQ(optTestValidate(obj, "COMPRESSI yes"), 0u);        // abbreviation at the minimum
    EXPECT_EQ(v->compression, 1);
    // Options of other platforms are accepted and change nothing.
    EXPECT_EQ(optTestValidate(obj, "TCPNODELAY yes"), 0u);
    EXPECT_EQ(v->tcpnodelay, 0);
    EXPECT_EQ(optTestValidate(obj, "DIALMODE T"), 0u);
    EXPECT_EQ(optTestValidate(obj, "PHONENUMBER 1,2"), 0u);
    EXPECT_STREQ(v->phonenumber, "5551212");
    // An option of another program likewise; one this source may not set is refused.
    EXPECT_EQ(optTestValidate(obj, "OPTIONFORMAT short"), 0u);
    EXPECT_EQ(v->optionformat, 0);
    EXPECT_EQ(optTestValidate(obj, "VIRTUALNODENAME other"), 400u);
    EXPECT_EQ(optTestValidate(obj, "ARCHMC class"), 400u);       // programs store it themselves
    // The text may be null for the value part.
    char kw[OPT_KEYWORD_BUF_SIZE] = "QUIET";
    EXPECT_EQ(optValidateOption(obj, nullptr, kw, 0, 1, OPT_SRC_CMDLINE), 0u);
    char empty[OPT_KEYWORD_BUF_SIZE] = "";
    EXPECT_EQ(optValidateOption(obj, nullptr, empty, 0, 1, OPT_SRC_CMDLINE), 400u);
    EXPECT_EQ(optValidateOption2(obj, nullptr, kw, 0, 1, OPT_SRC_CMDLINE, 999), 109u);
    EXPECT_EQ(optValidateOption2(obj, nullptr, kw, 0, 1, OPT_SRC_CMDLINE, 422), 109u);   // no row
    EXPECT_EQ(optValidateOption2(obj, nullptr, kw, 0, 1, OPT_SRC_CMDLINE, 60000), 109u);
    EXPECT_EQ(optValidateOption(nullptr, nullptr, kw, 0, 1, 1), 109u);
    EXPECT_EQ(optGeneralCallBack(obj, nullptr, kw, 0, nullptr, 1, 1), 109u);
    delete_optionObject(obj);
}

TEST(OptValidation, SourcesAreRecordedOnStoredValuesOnly)
{
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    const uint8 *src = obj->priv->sourceTable;
    EXPECT_EQ(optTestValidate(obj, "TCPPORT 1600", 0, OPT_SRC_CMDLINE), 0u);
    EXPECT_EQ(src[OPT_TCPPORT], 0);
    EXPECT_EQ(optTestValidate(obj, "TCPPORT 999", 1, OPT_SRC_CMDLINE), 400u);
    EXPECT_EQ(src[OPT_TCPPORT], 0);
    EXPECT_EQ(optTestValidate(obj, "TCPPORT 1600", 1, OPT_SRC_FILE), 0u);
    EXPECT_EQ(optTestValidate(obj, "TCPPORT 1700", 1, OPT_SRC_SERVER_FORCE), 0u);
    EXPECT_EQ(src[OPT_TCPPORT], OPT_SRC_FILE | OPT_SRC_SERVER_FORCE);
    EXPECT_EQ(obj->values->tcpport, 1700);
    // Options that do not apply here record nothing.
    EXPECT_EQ(optTestValidate(obj, "TCPNODELAY yes", 1, OPT_SRC_FILE), 0u);
    EXPECT_EQ(src[OPT_TCPNODELAY], 0);
    delete_optionObject(obj);
}

// Server options pass for any program and source; the object's own settings come back.
TEST(OptValidation, AnyOptionStringRestoresModeAndClient)
{
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    ASSERT_EQ(obj->optSetValidMode(obj, VALID_USER), 0u);
    char text[] = "OPTIONFORMAT short";
    EXPECT_EQ(obj->optValidateAnyOptionStr(obj, text, 1, OPT_SRC_SERVER_DEF), 0u);
    EXPECT_EQ(obj->values->optionformat, 1);
    char text2[] = "TCPPORT 1800";   // not from a user file, but from the server it is
    EXPECT_EQ(obj->optValidateAnyOptionStr(obj, text2, 1, OPT_SRC_SERVER_DEF), 0u);
    EXPECT_EQ(obj->values->tcpport, 1800);
    char text3[] = "TCPPORT 1";
    EXPECT_EQ(obj->optValidateAnyOptionStr(obj, text3, 1, OPT_SRC_SERVER_DEF), 400u);
    EXPECT_EQ(obj->priv->validMode, VALID_USER);
    EXPECT_EQ(obj->priv->clientType, CLIENT_BACKUP);
    EXPECT_EQ(obj->priv->clitype, ctCLBackup);
    // Program options stay refused even then.
    char text4[] = "ARCHMC x";
    EXPECT_EQ(obj->optValidateAnyOptionStr(obj, text4, 1, OPT_SRC_SERVER_DEF), 400u);
    delete_optionObject(obj);
}

// Rows whose parameters disagree with their field are refused, never copied past the field.
TEST(OptValidation, RowsThatDoNotFitTheirFieldAreRefused)
{
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);
    optionTableEntry row = *optGetRowById(obj, OPT_TPNAME);   // text 65, 0..64
    row.parm2 = 5000;
    char buffer[OPT_KEYWORD_BUF_SIZE];
    std::string value = " " + std::string(100, 'x');
    EXPECT_EQ(optGeneralCallBack(obj, value.data(), buffer, 0, &row, 1, 1), 400u);
    EXPECT_STREQ(obj->values->tpname, "");
    row = *optGetRowById(obj, OPT_TCPPORT);
    row.rule = ruleFunction;
    EXPECT_EQ(optGeneralCallBack(obj, value.data(), buffer, 0, &row, 1, 1), 400u);
    row.rule = 99;
    EXPECT_EQ(optGeneralCallBack(obj, value.data(), buffer, 0, &row, 1, 1), 400u);
    delete_optionObject(obj);
}

}  // namespace
