/*
 * Builds a main window, keeps its place and visible parts in the settings, and decides when a
 * window may close and when the program may end. The constructor makes the views, hands them to
 * one mediator, fills the menus through it, then lays the parts out and shows the window. Closing
 * a window while others remain deletes just that one; closing the last goes through quit, which
 * first has the stacks closed. A window count and a quitting flag, shared by the windows, steer
 * this. Files dropped or named at start-up go to the mediator to be opened.
 */
#include "gui/shell/svxrootwindow.h"

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/QMimeData>
#include <QtCore/QSettings>
#include <QtCore/QUrl>
#include <QtGui/QCloseEvent>
#include <QtGui/QDesktopServices>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

#include "foundation/fileinfo.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svxsplitter.h"
#include "gui/framework/svxstackserver.h"
#include "gui/shell/svxaboutwidget.h"
#include "gui/shell/svxdocuments.h"
#include "gui/shell/svxpanorama.h"
#include "gui/shell/svxrootbrowser.h"
#include "gui/shell/svxrooticons.h"
#include "gui/shell/svxrootmediator.h"
#include "gui/shell/svxrootsliceeditwidget.h"
#include "gui/shell/svxrootstatusbar.h"
#include "gui/shell/svxstackio.h"
#include "linalg/maths.h"

// Counted up in the constructor and down in the destructor; closeEvent takes a count of 1 to mean
// the last window.
int SVXRootWindow::__numRootWindows = 0;
// Set by quit once the stacks are closed, before the application is told to quit; from then on
// closeEvent accepts at once.
bool SVXRootWindow::__uponQuitting = false;
int SVXRootWindow::__numLongOperations = 0;


namespace {

// The windows share these keys, so the one last moved, resized or toggled decides how the next one
// starts. QSettings without arguments relies on the organisation and application names being set
// beforehand.
const QString posKey = QStringLiteral("rootWindow/pos");
const QString sizeKey = QStringLiteral("rootWindow/size");
const QString browserKey = QStringLiteral("rootWindow/browserVisible");
const QString toolBarKey = QStringLiteral("rootWindow/toolBarVisible");
const QString statusBarKey = QStringLiteral("rootWindow/statusBarVisible");

// Two thirds of the primary screen's width and height, each rounded half up.
QSize defaultSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A 1920 by 1080 screen gives 1280 by 720; without a screen the assumed 1024 by 768 gives 683
    // by 512.
    const QSize desktop = screen ? screen->geometry().size() : QSize(1024, 768);
    return QSize(Maths::fround(2.0 * desktop.width() / 3.0), Maths::fround(2.0 * desktop.height() / 3.0));
}

} // namespace

SVXRootWindow::SVXRootWindow() : QWidget(nullptr)
{
    ++__numRootWindows;
    menuBar_ = new QMenuBar(this);
    toolBar_ = new QToolBar(this);
    statusBar_ = new SVXRootStatusBar(this);
    browser_ = new SVXRootBrowser(this);
    panorama_ = new SVXPanorama(this);
    sliceEditWidget_ = new SVXRootSliceEditWidget(this);
    mediator_ = new SVXRootMediator(*this);

    // The mediator gets the views and bars first, then the menus, and is initialized last, when
    // they are all in place.
    mediator_->setMenuBar(*menuBar_);
    mediator_->setStackListWidget(browser_->getStackListWidget());
    mediator_->setSliceListWidget(browser_->getSliceListWidget());
    mediator_->setToolBar(*toolBar_);
    mediator_->setRootWidget(*sliceEditWidget_);
    mediator_->setStatusBar(*statusBar_);
    mediator_->setPanorama(*panorama_);

    QMenu* file = menuBar_->addMenu(QStringLiteral("File"));
    QMenu* edit = menuBar_->addMenu(QStringLiteral("Edit"));
    QMenu* process = menuBar_->addMenu(QStringLiteral("Process"));
    QMenu* analyze = menuBar_->addMenu(QStringLiteral("Analyze"));
    QMenu* plugins = menuBar_->addMenu(QStringLiteral("Plugins"));
    QMenu* show = menuBar_->addMenu(QStringLiteral("Show"));
    QMenu* help = menuBar_->addMenu(QStringLiteral("Help"));

    mediator_->initFileMenu(*file);
    mediator_->initEditMenu(*edit);
    mediator_->initProcessMenu(*process);
    mediator_->initAnalyzeMenu(*analyze);
    mediator_->initPluginsMenu(*plugins);
    mediator_->initialize();

    toolBarEntry_ = addShowEntry(*show, QStringLiteral("Tool bar"), toolBarKey, *toolBar_, &SVXRootWindow::toggleToolBar);
    browserEntry_ = addShowEntry(*show, QStringLiteral("Browser"), browserKey, *browser_, &SVXRootWindow::toggleBrowser);
    statusBarEntry_ =
        addShowEntry(*show, QStringLiteral("Status bar"), statusBarKey, *statusBar_, &SVXRootWindow::toggleStatusBar);

    help->addAction(QStringLiteral("Serivo Homepage [web]"), this, &SVXRootWindow::openHomepage);
    help->addAction(QStringLiteral("Serivo Manual [web]"), this, &SVXRootWindow::openPDFManual);
    help->addAction(QStringLiteral("Subscribe mailing list [web]"), this, &SVXRootWindow::subscribeMailingList);
    help->addSeparator();
    help->addAction(QStringLiteral("About Serivo"), this, &SVXRootWindow::about);

    // Both views sit in one layout with equal stretch, so when one is hidden the other fills the
    // frame.
    auto* central = new QFrame(this);
    auto* centralLayout = new QHBoxLayout(central);
    centralLayout->setSpacing(0);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->addWidget(panorama_, 1);
    centralLayout->addWidget(sliceEditWidget_, 1);

    splitter_ = new SVXSplitter(this, QStringLiteral("rootWindowSplitter"));
    splitter_->setOrientation(Qt::Horizontal);
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(browser_, 250);
    splitter_->addWidget(central, 750);
    splitter_->restore();

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(menuBar_);
    layout->addWidget(toolBar_, 0);
    layout->addWidget(splitter_, 1);
    layout->addWidget(statusBar_, 0);

    // A main window has no parent to delete it. The deferred delete, handled as the event loop
    // ends, lets its views go before the application object does.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);

    // With nothing stored, the window starts at the origin of the screen with the default size.
    const QSettings store;
    move(store.value(posKey, QPoint(0, 0)).toPoint());
    resize(store.value(sizeKey, defaultSize()).toSize());

    setWindowIcon(QIcon(SVXRootIcons::logo()));
    setWindowFlags(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    // The qualifier is needed: the local menu pointer named show hides the member function.
    QWidget::show();

    setTitle(std::string());
    setAcceptDrops(true);
    statusBar_->setMessage(QStringLiteral("Ready."), 2000);
}

SVXRootWindow::~SVXRootWindow()
{
    // The behaviour goes first: no bus event reaches it while the views go.
    delete mediator_;
    mediator_ = nullptr;
    --__numRootWindows;
}

// Applies the stored state, or visible when none is stored, to both the check mark and the part,
// so that they start in step. setChecked does not emit triggered, so the slot does not run here; a
// later click flips the mark by itself and the slot flips the part.
QAction* SVXRootWindow::addShowEntry(QMenu& menu, const QString& text, const QString& key, QWidget& part,
                                     void (SVXRootWindow::*slot)())
{
    QAction* entry = menu.addAction(text, this, slot);
    entry->setCheckable(true);
    const bool visible = QSettings().value(key, true).toBool();
    entry->setChecked(visible);
    part.setVisible(visible);
    return entry;
}

void SVXRootWindow::setTitle(const std::string& text)
{
    const QString title = QStringLiteral("Serivo");
    setWindowTitle(text.empty() ? title : title + QStringLiteral(" - ") + SVXStackIO::fromFileName(text));
}

// The pointer is not kept: the constructor shows the window, and its delete-on-close attribute or
// the end of the application deletes it. The resize replaces the stored size with that of this
// window.
void SVXRootWindow::newWindow()
{
    auto* window = new SVXRootWindow;
    window->resize(width(), height());
}

// isHidden tells whether the part itself was hidden, whatever the state of its window, so the flip
// and the stored value do not depend on the window being on screen.
void SVXRootWindow::toggle(QWidget& part, const QString& key)
{
    part.setVisible(part.isHidden());
    QSettings().setValue(key, !part.isHidden());
}

void SVXRootWindow::toggleBrowser()
{
    toggle(*browser_, browserKey);
}

void SVXRootWindow::toggleToolBar()
{
    toggle(*toolBar_, toolBarKey);
}

void SVXRootWindow::toggleStatusBar()
{
    toggle(*statusBar_, statusBarKey);
}

void SVXRootWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    QSettings().setValue(posKey, pos());
}

void SVXRootWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QSettings().setValue(sizeKey, size());
}

// Unless the program is quitting, a long operation or a lock refuses the close. With two windows
// the first close is accepted and the count falls to 1; the next one is ignored and handed to
// quit, so that a canceled exit leaves the last window open.
void SVXRootWindow::closeEvent(QCloseEvent* event)
{
    if (!__uponQuitting && (longOperationRunning() || mediator_->isLocked())) {
        event->ignore();
        return;
    }
    if (__uponQuitting || __numRootWindows > 1) {
        event->accept();
        return;
    }
    event->ignore();
    quit();
}

void SVXRootWindow::quit()
{
    if (longOperationRunning() || mediator_->isLocked()) return;
    statusBar_->setMessage(QStringLiteral("Exiting application..."));
    if (confirmQuit()) {
        // Set before the call, so that a close event caused by quitting is accepted rather than
        // starting quit again.
        __uponQuitting = true;
        QCoreApplication::quit();
    } else {
        statusBar_->setMessage(QStringLiteral("Exit canceled"), 1000);
    }
}

// The result is that of closeAllStacks; false makes quit give up. The LongOperation object lives
// until the call returns, outlasting the temporary file operation.
bool SVXRootWindow::confirmQuit()
{
    const LongOperation running;
    return SVXStackIO(this).closeAllStacks();
}

void SVXRootWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Links are not sorted out here: a web link is accepted too and is passed over at the drop.
    // Without this acceptance Qt would deliver no drop.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void SVXRootWindow::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls()) return;
    // Only files of this machine; a web link opens nothing.
    const QList<QUrl> urls = event->mimeData()->urls();
    SVXGuard::run(this, [this, &urls] {
        for (const QUrl& url : urls)
            if (url.isLocalFile()) mediator_->openStack(url.toLocalFile());
    });
    event->acceptProposedAction();
}

void SVXRootWindow::openReadme()
{
    // The program has no pages on the web: every Help entry opens its README.
    const QUrl readme = SVXDocuments::readmeUrl();
    if (readme.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Help"),
                        QStringLiteral("The README of Serivo is not found beside the program."), QMessageBox::Ok, this);
        // Plain text keeps Qt from reading markup characters in a message or path as rich text.
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return;
    }
    if (!QDesktopServices::openUrl(readme)) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Help"),
                        QStringLiteral("No program opens ") + SVXDocuments::readmePath(), QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
}

void SVXRootWindow::openHomepage()
{
    openReadme();
}

void SVXRootWindow::openPDFManual()
{
    openReadme();
}

void SVXRootWindow::subscribeMailingList()
{
    openReadme();
}

// The dialog owns its widgets and layouts, so they go with it when it leaves scope after exec
// returns.
void SVXRootWindow::about()
{
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("About ") + QStringLiteral("Serivo"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new SVXAboutWidget(&dialog));
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral(" OK "), &dialog);
    ok->setFixedSize(ok->sizeHint());
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    row->addStretch();
    row->addWidget(ok);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    dialog.exec();
}

// The mediator's openStack returns nothing, so a grown number of stacks is the sign of success.
// Otherwise the file is tested step by step for a reason to show; a regular, readable file ends
// the method without a box. For the name "brain" the test looks at "brain.sdf", and if that is
// missing the box gives the system's text for the error.
void SVXRootWindow::startupOpenStack(const std::string& fileName)
{
    const int opened = SVXStackServer::stackServer.getNumStacks();
    mediator_->openStack(SVXStackIO::fromFileName(fileName));
    if (SVXStackServer::stackServer.getNumStacks() > opened)
        return;
    // A file the reader could read showed its log; one it could not open is skipped
    // without a word, which for a name the user gave is said here. The reader adds
    // the extension to a name without it.
    const std::string name = FileInfo::suffixName(fileName) == "sdf" ? fileName : fileName + ".sdf";
    QString reason;
    struct stat info;
    // errno is read straight after the failing call, before another call can change it. A
    // directory passes stat without an error, so its reason is made from EISDIR.
    if (::stat(name.c_str(), &info) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    else if (S_ISDIR(info.st_mode))
        reason = QString::fromLocal8Bit(std::strerror(EISDIR));
    else if (!S_ISREG(info.st_mode))
        reason = QStringLiteral("Not a regular file");
    else if (::access(name.c_str(), R_OK) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    else
        return;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"),
                    QStringLiteral("Error: cannot open ") + SVXStackIO::fromFileName(name) + QStringLiteral("\n\n") + reason,
                    QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    // Shown before the event loop runs, while the window manager may still be mapping
    // and focusing this window: only its button, Escape or its close button answer it.
    // A box ended otherwise (its loop left, itself hidden or closed by code) is shown
    // again, a bounded number of times in case every loop is being left.
    box.setWindowModality(Qt::ApplicationModal);
    for (int shown = 0; shown < 20 && !box.clickedButton(); ++shown) box.exec();
}
