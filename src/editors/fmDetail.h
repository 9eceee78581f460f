#pragma once
// The host window of a frame: empty until one of its placing operations puts a frame in
// it, sized first to the frame's size and then to whatever the frame needs more.
//
//   auto* w = new TfrmDetail(modules);
//   w->setWindowTitle("Inmate Status Options");
//   w->PlaceInmateStatusFrame();   // the frame goes with the window
//   w->exec();
//
// Both tables stay open in the configuration data module when the window closes; the
// next placing re-reads them.
#include "app/EditorContext.h"
#include "desktop/utThemeSupport.h"

class TfraDispoCodes;
class TfraInmateStatus;
class QWidget;

class TfrmDetail : public TOrvThemeForm
{
    Q_OBJECT
public:
    explicit TfrmDetail(const EditorContext& modules, QWidget* owner = nullptr);

    TfraInmateStatus* PlaceInmateStatusFrame();
    TfraDispoCodes* PlaceDispoCodesFrame();
    QWidget* frame() const { return m_frame; }

private:
    void place(QWidget* frame, int height, int width);

    const EditorContext m_modules;
    QWidget* m_frame = nullptr;
};

class EditorRegistry;
// The inmate status ("Inmate Status Options") and disposition code ("Dispo Codes")
// commands of the main menu.
void RegisterDetailEditors(EditorRegistry& registry);
