// The string-mode switch of the control tests.
#include "test/client/unx/motif/controls/ctlfixture.h"
#include <clocale>
#include "common/nls/nlsinfo.h"

// Puts the shared nls record into the requested string mode, or single-byte mode if the UTF-8
// locale cannot be set; destruction restores single-byte mode and the "C" locale.
StringMode::StringMode(unsigned kind) : active(true)
{
    if (kind == NLS_KIND_MBCS && !std::setlocale(LC_CTYPE, "C.UTF-8"))
        active = false;
    nlsFillVector(&nls, active ? kind : unsigned(NLS_KIND_SBCS));
    nls.codeSetKind = active ? kind : unsigned(NLS_KIND_SBCS);
}

StringMode::~StringMode()
{
    nlsFillVector(&nls, NLS_KIND_SBCS);
    nls.codeSetKind = NLS_KIND_SBCS;
    std::setlocale(LC_CTYPE, "C");
}
