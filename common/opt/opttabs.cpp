// The language table and the communication-method table.
#include "common/opt/optkeyw.h"
#include "common/opt/opttable.h"

static const char trSrcFile[] = "opttabs.cpp";

const optLangEntry optLangTable[] = {
    {0, "ameng", "ameng"},
    {1, "deu", "german"},
    {2, "fra", "french"},
    {3, "esp", "spanish"},
    {4, "ita", "italian"},
    {5, "sve", "swedish"},
    {6, "japan", "japanese"},
    {7, "sch", "schinese"},
    {8, "cht", "tchinese"},
    {9, "kor", "korean"},
    {10, "ptb", "bportuguese"},
    {OPT_LANG_END, "ameng", "ameng"},
};

// Rows 2 and 4 are methods of other platforms: with an empty platform mask they never match.
const optCommMethodEntry optCommMethodTable[] = {
    {0, 0x08000ADC, "TCPIP", 3, 1, "TCP/IP"},
    {1, ENV_UNIX, "VANTS", 4, 12, "VANT/S"},
    {2, 0, "", 0, 4, ""},
    {3, 0x080000CC, "SNALU6.2", 3, 6, "SNA LU6.2"},
    {4, 0, "", 0, 10, ""},
    {5, 0x0800004C, "IPXSPX", 3, 7, "IPX/SPX"},
    {6, 0x00000048, "NETBIOS", 4, 8, "NETBIOS"},
    {7, 0x00000048, "NAMEDPIPES", 4, 9, "Named Pipe"},
    {8, 0x08001808, "SHAREDMEM", 5, 11, "Shared Memory"},
    {OPT_COMM_END, 0, "", 0, 0, "INVALID"},
};
