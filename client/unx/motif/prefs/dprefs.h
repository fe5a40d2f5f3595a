// DPreferencesDialog: the six-page notebook over the preferences record; OK and Apply write the changed fields into the option files.
#pragma once
#include <memory>
#include "client/comgui/prefs/dcgprefs.h"
#include "client/unx/motif/shared/dbasewin.h"

class MotifArrowedInt;
class MotifComponent;
class MotifFileWithSelectionButton;
class MotifIntField;
class MotifLineForm;
class MotifNoteBook;
class MotifOptionMenu;
class MotifRadioBox;
class MotifTextLine;
class MotifToggleButton;

enum { PREFS_NO_METHOD = 9 };

// The widgets of one log frame.
struct DPrefsLogWidgets {
    MotifFileWithSelectionButton *name = nullptr;
    MotifToggleButton *pruned = nullptr;
    MotifArrowedInt *days = nullptr;
    MotifToggleButton *save = nullptr;
    MotifLineForm *daysRow = nullptr;
};

class DPreferencesDialog : public DBaseWindow {
public:
    DPreferencesDialog(MotifComponent *parent, MotifApplication *app);
    ~DPreferencesDialog() override;
    // Builds the dialog, makes it application-modal and shows it.
    static DPreferencesDialog *CreatePreferencesDialog(MotifComponent *parent);
    static void ciDeletePreferencesDialog(DPreferencesDialog *d) { delete d; }

    void getValuesFromWidgets();
    void setValuesToWidgets();
    void setSensitivity();
    void restoreRadioBox();
    void scheduleRadioBox();
    void communicationRadioBox();
    // 1 when the record was written (15858 shown); 0 with the reason shown and the dialog kept.
    int OKCB();
    void CancelCB();
    int ApplyCB();
    static void stringNCopy(char *to, int size, const char *from);

    optCommonGuiData *ciData() { return data.get(); }
    optionCommonClass *ciModel() { return model.get(); }
    MotifNoteBook *ciNotebook() { return notebook; }
    int ciMethodButtons() const { return methodButtons; }
    int ciMethodRow(int position) const { return position >= 0 && position < 9 ? methodMap[position] : PREFS_NO_METHOD; }
    MotifLineForm *ciMethodFrame(int row) const { return row >= 0 && row < 9 ? methodFrames[row] : nullptr; }
    // Where the dialog went: deleted (by OK or Cancel) or still open.
    static int ciOpenCount();

    // Page widgets (read, written or greyed).
    MotifTextLine *nodeName = nullptr;
    MotifToggleButton *promptBeforeMount = nullptr;
    MotifFileWithSelectionButton *bookReader = nullptr;
    MotifIntField *kBytesPerTrans = nullptr;
    DPrefsLogWidgets errorLog{};
    MotifRadioBox *scheduleMode = nullptr;
    MotifLineForm *pollingRow = nullptr;
    MotifLineForm *promptedFrame = nullptr;
    MotifArrowedInt *queryHours = nullptr;
    MotifTextLine *tcpClientAddress = nullptr;
    MotifIntField *tcpClientPort = nullptr;
    MotifIntField *retryPeriod = nullptr;
    MotifIntField *maxCmdRetries = nullptr;
    MotifTextLine *postScheduleCmd = nullptr;
    MotifTextLine *preScheduleCmd = nullptr;
    DPrefsLogWidgets schedLog{};
    MotifToggleButton *compress = nullptr;
    MotifToggleButton *continueCompress = nullptr;
    MotifToggleButton *memoryEfficient = nullptr;
    MotifArrowedInt *retryFile = nullptr;
    MotifRadioBox *method = nullptr;
    MotifIntField *restartDuration = nullptr;
    MotifIntField *restartInterval = nullptr;
    MotifToggleButton *useLargeBuffers = nullptr;
    MotifIntField *tcpBufferSize = nullptr;
    MotifIntField *tcpPort = nullptr;
    MotifTextLine *tcpServerAddress = nullptr;
    MotifIntField *tcpWindowSize = nullptr;
    MotifToggleButton *tcpNoDelay = nullptr;
    MotifRadioBox *replace = nullptr;
    MotifToggleButton *replaceReadOnly = nullptr;
    MotifOptionMenu *language = nullptr;
    MotifOptionMenu *numberFormat = nullptr;
    MotifOptionMenu *dateFormat = nullptr;
    MotifOptionMenu *timeFormat = nullptr;

private:
    void addPageGeneral(int index);
    void addPageScheduler(int index);
    void addPageBackup(int index);
    void addPageCommunication(int index);
    void addPageRestore(int index);
    void addPageNLS(int index);
    void addLogFrame(MotifLineForm *page, DPrefsLogWidgets &w, const char *frameName, int title, const char *nameName,
                     int caption, int button, int box, const char *prunedName, const char *daysName, const char *saveName);
    // The box after a refused write.
    void showFailure();
    static void ok_cb(Widget, XtPointer, XtPointer);
    static void cancel_cb(Widget, XtPointer, XtPointer);
    static void apply_cb(Widget, XtPointer, XtPointer);
    static void restore_exist_radio_box_cb(Widget, XtPointer, XtPointer);
    static void schedule_radio_box_cb(Widget, XtPointer, XtPointer);
    static void communication_radio_box_cb(Widget, XtPointer, XtPointer);

    std::unique_ptr<optionCommonClass> model;
    std::unique_ptr<optCommonGuiData> data;
    MotifApplication *application = nullptr;
    MotifNoteBook *notebook = nullptr;
    int methodMap[9] = {};
    int methodButtons = 0;
    MotifLineForm *methodFrames[9] = {};
};
