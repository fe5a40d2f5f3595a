// MotifTextPassword: a field that shows one '*' per character and keeps the typed characters in buffers wiped before every release.
#include <Xm/TextF.h>
#include <Xm/Xm.h>
#include <cstdlib>
#include <cstring>
#include "client/unx/motif/framework/alloc/motmem.h"
#include "client/unx/motif/framework/motpswd.h"
#include "client/unx/motif/framework/motutil.h"
#include "client/unx/motif/framework/motwipe.h"
#include "common/nls/nlsinfo.h"
#include "common/ut/hvwipe.h"

namespace {
bool multibyte() { return MotUtilStringMode() != NLS_KIND_SBCS; }
const int initialCapacity = 20;

template <typename T> void releaseArray(void *block) { delete[] static_cast<T *>(block); }

template <typename T> void wipeAndFree(T *&block, std::size_t count)
{
    MotWipeAndRelease(block, count * sizeof(T), releaseArray<T>);
    block = nullptr;
}
}  // namespace

MotifTextPassword::MotifTextPassword(MotifComponent *parent, const char *n, int, XtCallbackProc cb, XtPointer data)
    : MotifTextLine(parent, n, cb, data), converted(nullptr), keptWide(nullptr), kept(nullptr), length(0),
      capacity(initialCapacity)
{
    kept = new ("MotifTextPassword", "char", "password buffer") char[capacity];
    keptWide = new ("MotifTextPassword", "wchar_t", "password buffer") wchar_t[capacity];
    if (!kept || !keptWide) {
        delete[] kept;
        delete[] keptWide;
        kept = nullptr;
        keptWide = nullptr;
        capacity = 0;
    }
    if (!widget)
        return;
    if (multibyte())
        XtAddCallback(widget, XmNmodifyVerifyCallbackWcs, modify_verify_wcs_CB, this);
    else
        XtAddCallback(widget, XmNmodifyVerifyCallback, modify_verifyCB, this);
}

MotifTextPassword::~MotifTextPassword()
{
    dropConverted();
    wipeAndFree(kept, std::size_t(capacity));
    wipeAndFree(keptWide, std::size_t(capacity));
    length = capacity = 0;
}

void MotifTextPassword::dropConverted()
{
    if (converted)
        MotWipeAndRelease(converted, std::strlen(converted) + 1, releaseArray<char>);
    converted = nullptr;
}

// Room for needed characters and the terminator, with the slack the kept buffers always keep.
bool MotifTextPassword::grow(int needed)
{
    if (needed + 2 < capacity)
        return true;
    int larger = needed + 10;
    char *k = new ("MotifTextPassword::ModifyVerifyCB", "char", "passwordLine") char[larger];
    wchar_t *w = new ("MotifTextPassword::ModifyVerifyCB", "wchar_t", "passwordLine") wchar_t[larger];
    if (!k || !w) {
        delete[] k;
        delete[] w;
        return false;
    }
    // The caller copies the new password in; the old buffers only need wiping.
    wipeAndFree(kept, std::size_t(capacity));
    wipeAndFree(keptWide, std::size_t(capacity));
    kept = k;
    keptWide = w;
    capacity = larger;
    return true;
}

const char *MotifTextPassword::getPassword()
{
    if (!kept || !keptWide)
        return nullptr;
    if (!multibyte())
        return kept;
    dropConverted();
    std::size_t room = 5 * std::size_t(length) + 10;
    converted = new ("MotifTextPassword", "char", "password buffer") char[room];
    if (!converted)
        return nullptr;
    std::size_t made = std::wcstombs(converted, keptWide, room - 1);
    converted[made == std::size_t(-1) ? 0 : made] = 0;
    return converted;
}

void MotifTextPassword::getPassword(char *buffer, int size)
{
    if (!buffer || size < 1)
        return;
    const char *password = getPassword();
    MotUtilCopyBounded(buffer, std::size_t(size), password ? password : "");
    // The multibyte copy is not kept longer than needed.
    if (multibyte())
        dropConverted();
}

void MotifTextPassword::clearLine()
{
    if (length == 0)
        return;
    setText("");
    length = 0;
    if (kept)
        hvWipe(kept, std::size_t(capacity));
    if (keptWide)
        hvWipe(keptWide, std::size_t(capacity) * sizeof(wchar_t));
    dropConverted();
}

void MotifTextPassword::modify_verifyCB(Widget, XtPointer clientData, XtPointer callData)
{
    if (clientData)
        static_cast<MotifTextPassword *>(clientData)->ModifyVerify(callData);
}

void MotifTextPassword::modify_verify_wcs_CB(Widget, XtPointer clientData, XtPointer callData)
{
    if (clientData)
        static_cast<MotifTextPassword *>(clientData)->ModifyVerifyWcs(callData);
}

void MotifTextPassword::ModifyVerify(XtPointer callData)
{
    XmTextVerifyCallbackStruct *change = static_cast<XmTextVerifyCallbackStruct *>(callData);
    if (!change)
        return;
    long start = change->startPos, end = change->endPos;
    long inserted = change->text && change->text->ptr ? change->text->length : 0;
    // The field shows one '*' per kept character, so its positions are positions in the kept
    // text; anything else is refused.
    if (!kept || start < 0 || end < start || end > length || inserted < 0) {
        change->doit = False;
        return;
    }
    long n = start + inserted + (length - end);
    char *fresh = new ("MotifTextPassword::ModifyVerifyCB", "char", "new string") char[std::size_t(n) + 1];
    if (!fresh) {
        change->doit = False;
        return;
    }
    std::memcpy(fresh, kept, std::size_t(start));
    if (inserted > 0)
        std::memcpy(fresh + start, change->text->ptr, std::size_t(inserted));
    std::memcpy(fresh + start + inserted, kept + end, std::size_t(length - end));
    fresh[n] = 0;
    if (!grow(int(n))) {
        change->doit = False;
    } else {
        hvWipe(kept, std::size_t(capacity));
        std::memcpy(kept, fresh, std::size_t(n) + 1);
        length = int(n);
        if (inserted > 0)
            std::memset(change->text->ptr, '*', std::size_t(inserted));
    }
    MotWipeAndRelease(fresh, std::size_t(n) + 1, releaseArray<char>);
}

void MotifTextPassword::ModifyVerifyWcs(XtPointer callData)
{
    XmTextVerifyCallbackStructWcs *change = static_cast<XmTextVerifyCallbackStructWcs *>(callData);
    if (!change)
        return;
    long start = change->startPos, end = change->endPos;
    long inserted = change->text && change->text->wcsptr ? change->text->length : 0;
    if (!keptWide || start < 0 || end < start || end > length || inserted < 0) {
        change->doit = False;
        return;
    }
    long n = start + inserted + (length - end);
    wchar_t *fresh = new ("MotifTextPassword::ModifyVerifyCB", "wchar_t", "new string") wchar_t[std::size_t(n) + 1];
    if (!fresh) {
        change->doit = False;
        return;
    }
    std::memcpy(fresh, keptWide, std::size_t(start) * sizeof(wchar_t));
    if (inserted > 0)
        std::memcpy(fresh + start, change->text->wcsptr, std::size_t(inserted) * sizeof(wchar_t));
    std::memcpy(fresh + start + inserted, keptWide + end, std::size_t(length - end) * sizeof(wchar_t));
    fresh[n] = 0;
    if (!grow(int(n))) {
        change->doit = False;
    } else {
        hvWipe(keptWide, std::size_t(capacity) * sizeof(wchar_t));
        std::memcpy(keptWide, fresh, (std::size_t(n) + 1) * sizeof(wchar_t));
        length = int(n);
        wchar_t star = 0;
        if (std::mbtowc(&star, "*", 1) != 1)
            star = L'*';
        for (long i = 0; i < inserted; i++)
            change->text->wcsptr[i] = star;
    }
    MotWipeAndRelease(fresh, (std::size_t(n) + 1) * sizeof(wchar_t), releaseArray<wchar_t>);
}
