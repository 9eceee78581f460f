#pragma once
// The splash window shown while the data modules and the main window are created: the
// program group, module name and version over a picture, a step caption and a bar.
#include "desktop/utThemeSupport.h"

#include <functional>

class QFrame;
class QLabel;
class QProgressBar;
class TKvApplication;

// Reads the version values of a file. The program's own file carries the values compiled
// into it (product name, file description, version and the custom value
// "DataAccessMethod"); any other file carries none, and a missing value reads
// "Value Not Available".
class TKvVersionInfo
{
public:
    static QString ValueNotAvailable(); // "Value Not Available"

    void SetFilePath(const QString& path) { m_filePath = path; }
    QString FilePath() const { return m_filePath; }
    // True when the file is the running program.
    bool HasVersionValues() const;
    QString ProductName() const;
    QString FileDescription() const;
    QString FileVersion() const;
    // A custom value of the file's version values; empty when it has none of that name.
    QString CustomValue(const QString& name) const;

    // The version a file carries, empty when none can be read: the program's own version,
    // or the version a shared library's real file name ends in ("libz.so.1.2.13" gives
    // "1.2.13").
    static QString FileVersionOf(const QString& path);

private:
    QString m_filePath;
};

// One object to create under a splash (see TfrmSplash::InitializeObjects).
class TKvCreationItem
{
public:
    // AObjectRef receives the instance; AAppCreate chooses the application's form-creation
    // service (which also makes the first window the main window) rather than a plain
    // construction owned by the application.
    template <class T> TKvCreationItem(T** AObjectRef, bool AAppCreate, const QString& ACaption);

    QString FCaption;
    bool FAppCreate = false;
    std::function<void(TKvApplication& application, bool appCreate)> FCreate;
};

class TfrmSplash : public TOrvStartupForm
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 531;
    static constexpr int ClientHeight = 310;

    explicit TfrmSplash(QWidget* parent = nullptr);
    ~TfrmSplash() override;

    // Advances one step on a bar of iMax steps and shows "Initializing [caption]...". The
    // first step also shows the three title labels.
    void PrimaryStepIt(int iMax, const QString& sCaption);
    void PrimaryStepIt(const QString& sCaption);

    // Reloads the three title labels from the file's version values.
    void SetFileName(const QString& value);
    QString FileName() const { return FFileName; }
    void SetModuleName(const QString& value);
    QString ModuleName() const { return FModuleName; }
    void SetProgramGroup(const QString& value);
    QString ProgramGroup() const { return FProgramGroup; }

    int MaxSteps() const { return FMaxSteps; }
    void SetMaxSteps(int value) { FMaxSteps = value; }

    // Creates every object of the list in order, optionally under a splash window of its
    // own (bar of n + 1 steps, the last step reaching 100). The splash is freed and the
    // cursor restored also when a creation raises; the exception then goes on to the caller.
    static void InitializeObjects(const QList<TKvCreationItem>& ACreationItems, bool AShowSplash);

    int xiPrimaryStepCnt = 0;

    // Controls (objectName = the member's name).
    QFrame* pnlSplash = nullptr;
    QLabel* imageKorvel = nullptr;
    QLabel* lblPROGRAM_GROUP = nullptr;
    QLabel* lblMODULE_NAME = nullptr;
    QLabel* lblVERSION_NO = nullptr;
    QLabel* lblPrimaryCaption = nullptr;
    QProgressBar* pbarPrimary = nullptr;
    TKvVersionInfo RzVersionInfo;

private:
    int FMaxSteps = 10;
    QString FFileName;
    QString FModuleName;
    QString FProgramGroup;
};

// The program's picture (the splash shows it, the about box too), drawn at this size.
QPixmap KorvelPicture(int width, int height);

// The splash of the start-up; the main window frees it on its first show (FreeSplash).
extern TfrmSplash* frmSplash;
// Clears frmSplash, frees the window and resets the cursor to the default.
void FreeSplash();

#include "desktop/Vardo.h"

template <class T>
TKvCreationItem::TKvCreationItem(T** AObjectRef, bool AAppCreate, const QString& ACaption)
    : FCaption(ACaption), FAppCreate(AAppCreate)
{
    FCreate = [AObjectRef](TKvApplication& application, bool appCreate) {
        if (appCreate)
            application.CreateForm(*AObjectRef);
        else
            application.CreateOwned(*AObjectRef);
    };
}
