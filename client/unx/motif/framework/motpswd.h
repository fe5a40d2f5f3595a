// MotifTextPassword: a field that shows only asterisks and keeps the typed characters in buffers wiped before every release.
#pragma once
#include <cwchar>
#include "client/unx/motif/framework/mottext.h"

class MotifTextPassword : public MotifTextLine {
public:
    // The integer argument is not used.
    MotifTextPassword(MotifComponent *parent, const char *name, int unused, XtCallbackProc callback, XtPointer data);
    // Wipes and frees every copy of the password.
    ~MotifTextPassword() override;
    // Owned by the field; null when the multibyte conversion has no memory.
    const char *getPassword();
    // At most size - 1 bytes, always terminated.
    void getPassword(char *buffer, int size);
    void clearLine();
    int getLength() const { return length; }
    int getCapacity() const { return capacity; }

    static void modify_verifyCB(Widget w, XtPointer clientData, XtPointer callData);
    static void modify_verify_wcs_CB(Widget w, XtPointer clientData, XtPointer callData);

private:
    bool grow(int needed);
    void ModifyVerify(XtPointer callData);
    void ModifyVerifyWcs(XtPointer callData);
    void dropConverted();

    char *converted = nullptr;
    wchar_t *keptWide = nullptr;
    char *kept = nullptr;
    int length = 0;
    int capacity = 0;
};
