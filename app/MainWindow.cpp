/*
 * Builds and tears down the main window. The constructor registers the engine types, lays out the
 * fixed-size form, installs the English translator, then creates the QML view and the model, wires
 * them together and loads the start-up project. The view is a QWindow hosted through a window
 * container inside a splitter on the central widget. The canvas member goes to both the view and
 * the model, and its pixel size fixes the window size. Model connections are enabled after the
 * project is loaded and the window is sized, and the interface set and current panel are rebuilt
 * last.
 */
#include "MainWindow.h"

#include "app/MEngineTypes.h"
#include "app/MModel.h"
#include "app/MQmlInterface.h"
#include "app/MStartupProject.h"
#include "app/VQmlFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QResizeEvent>
#include <QSplitter>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    // The families above the factories make their types known before the
    // view loads and the project is read.
    MEngineTypes::registerAll();
    setupForm();

    if (m_translator.load(QStringLiteral(":/Desktop/Client/translators/translate_en.qm")))
        QCoreApplication::installTranslator(&m_translator);
    else
        qDebug() << "translator failed to load.";

    // The view is built first because buildModel passes the model to m_pView only when it is
    // non-null.
    buildView();
    buildModel();

    if (m_pModel) {
        // The stored project path goes through MStartupProject::checked before loading, and the
        // refresh timer's slot is then called once directly, without waiting for the timer.
        m_pModel->loadProject(MStartupProject::checked(MModel::projectFilePath()));
        m_pModel->onExtraRefreshTimerTimeout();
    }
    fixWindowSize();

    if (m_pModel) {
        m_pModel->setConnectionsEnabled(true);
        m_pModel->rebuildInterfaceSet();
        m_pModel->refreshCurrentPanel();
    }
}

MainWindow::~MainWindow()
{
    // The view goes before the model; everything the model keeps of the
    // QML side is guarded.
    delete m_pView;
    m_pView = nullptr;
    delete m_pModel;
    m_pModel = nullptr;
}

void MainWindow::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MainWindow"));
    setWindowModality(Qt::WindowModal);
    // The form's designer left the window and its central widget disabled;
    // a disabled window container lets no mouse input reach the QML view,
    // so both stay enabled.
    resize(1024, 800);
    // Both directions are Fixed; only the height-for-width flag is carried over from the window's
    // current policy.
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    QFont formFont;
    formFont.setFamily(QStringLiteral("Calibri"));
    formFont.setPointSize(10);
    setFont(formFont);
    setContextMenuPolicy(Qt::NoContextMenu);

    m_pForm = new QWidget(this);
    m_pForm->setObjectName(QStringLiteral("centralWidget"));
    m_pForm->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_pForm->setMinimumSize(30, 30);
    setCentralWidget(m_pForm);
    setWindowTitle(QCoreApplication::translate("MainWindow", "MainWindow"));
}

void MainWindow::buildView()
{
    m_pView = new VQmlFrame(nullptr);
    m_pSplitter = new QSplitter(m_pForm);
    // If no container comes back, the splitter stays empty, but m_pView is kept, so the model is
    // still given the view.
    QWidget *pContainer = QWidget::createWindowContainer(m_pView, this);
    if (!pContainer)
        return;
    pContainer->setMinimumSize(200, 200);
    pContainer->setFocusPolicy(Qt::TabFocus);
    m_pView->registerQmlTypes(true);
    // All menu entries go through translation as one comma-separated string.
    m_pView->setupMenuData(QCoreApplication::translate(
        "MainWindow", "About Varolin Remote...,Project Information...,Network Status...,Receive..."));
    m_canvas.loadDesktop(m_pView);
    m_pSplitter->addWidget(pContainer);
}

void MainWindow::buildModel()
{
    m_pModel = new MModel;
    // A string-based connection, so a misspelt signature shows up only at run time as a warning,
    // not at compile time.
    connect(m_pModel, SIGNAL(resetQMLFocus()), this, SLOT(resetQMLFocus()));
    m_pModel->setMainWindow(this);
    m_pModel->setCanvas(&m_canvas);
    if (m_pView)
        m_pView->setModel(m_pModel);
    // Initialization comes after the main window, the canvas and the view are all set on the
    // model.
    m_pModel->initialize();
    if (MQmlInterface *pInterface = m_pModel->getInterface())
        pInterface->setProperty("rightClickEnable", false);
}

void MainWindow::setApplication(QApplication *pApplication)
{
    m_pApplication = pApplication;
    setTitle(QString());
}

void MainWindow::setTitle(const QString &path)
{
    // For "/a/b/show.cpf", lastIndexOf gives 4 and the name is "show.cpf". With no '/',
    // lastIndexOf returns -1 and mid(0) keeps the whole path. An empty path leaves nothing after "
    // - ".
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    setWindowTitle(QStringLiteral("Varolin Remote") + QStringLiteral(" - ") + name);
}

void MainWindow::fixWindowSize()
{
    // The extra 4 pixels give a 2-pixel border on each side around the splitter, which resizeEvent
    // places at (2,2). For example, an 840 x 470 canvas gives an 844 x 474 window.
    const QSize size(m_canvas.pixelWidth() + 4, m_canvas.pixelHeight() + 4);
    resize(size);
    setMinimumSize(size);
    setMaximumSize(size);
}

void MainWindow::resetQMLFocus()
{
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_pModel && m_pModel->isReceiving())
        m_pModel->receiveMode().cancel();
    QMainWindow::closeEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    // The splitter is not in a layout, so it is placed and sized by hand after each resize: it
    // sits at (2,2) and takes the canvas size, not the window size.
    QMainWindow::resizeEvent(event);
    if (m_pView && m_pSplitter) {
        m_pSplitter->move(2, 2);
        m_pSplitter->resize(m_canvas.pixelWidth(), m_canvas.pixelHeight());
    }
}
