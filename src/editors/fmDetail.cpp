/*
 * Hosts one frame in a modal window and registers the two main-menu commands that build such a
 * window. Each command makes a TfrmDetail, titles it, places its frame and returns the window to
 * the registry without showing it. Placing a frame replaces any earlier one, sizes the window and
 * then opens or re-reads the frame's data.
 */
#include "editors/fmDetail.h"

#include "app/EditorRegistry.h"
#include "editors/faDispoCodes.h"
#include "editors/faInmateStatus.h"

#include <QVBoxLayout>

TfrmDetail::TfrmDetail(const EditorContext& modules, QWidget* owner)
    : TOrvThemeForm(owner), m_modules(modules)
{
    setObjectName(QStringLiteral("frmDetail"));
    setWindowTitle(QStringLiteral("frmDetail"));
    setModal(true);
    // The layout starts empty; place() adds each frame to it.
    new QVBoxLayout(this);
    AfterConstruction();
}

void TfrmDetail::place(QWidget* frame, int height, int width)
{
    // Deleting the earlier frame (nothing when null) keeps at most one frame in the window.
    delete m_frame;
    m_frame = frame;
    layout()->addWidget(frame);
    // resize takes the width first, so place(frame, 300, 550) gives a window 550 wide and 300
    // high.
    resize(width, height);
    // Then as large as the frame needs, never smaller than the size it was given.
    resize(size().expandedTo(sizeHint()));
}

TfraInmateStatus* TfrmDetail::PlaceInmateStatusFrame()
{
    auto* frame = new TfraInmateStatus(m_modules, this);
    place(frame, 300, 550);
    // Read before the frame is shown and its data opened.
    frame->readMandatory();
    frame->show();
    frame->openOrRefresh();
    return frame;
}

TfraDispoCodes* TfrmDetail::PlaceDispoCodesFrame()
{
    auto* frame = new TfraDispoCodes(m_modules, this);
    place(frame, 240, 450);
    frame->show();
    frame->openOrRefresh();
    return frame;
}

void RegisterDetailEditors(EditorRegistry& registry)
{
    // The lambdas only build and fill the window; showing it is left to the registry's caller.
    registry.registerEditor(EditorCommand::InmateStatus, [](const EditorContext& modules, QWidget* owner) {
        auto* w = new TfrmDetail(modules, owner);
        w->setWindowTitle(QStringLiteral("Inmate Status Options"));
        w->PlaceInmateStatusFrame();
        return static_cast<QWidget*>(w);
    });
    registry.registerEditor(EditorCommand::DispositionCodes,
                            [](const EditorContext& modules, QWidget* owner) {
                                auto* w = new TfrmDetail(modules, owner);
                                w->setWindowTitle(QStringLiteral("Dispo Codes"));
                                w->PlaceDispoCodesFrame();
                                return static_cast<QWidget*>(w);
                            });
}
