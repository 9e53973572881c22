#include "Vantrello/app/shell/PreviewWindow.h"

#include "Vantrello/app/shell/AppState.h"
#include "Vantrello/platform/Background.h"
#include "Vantrello/platform/BoundedImage.h"
#include "Vantrello/platform/BoundedPdf.h"
#include "Vantrello/platform/Format.h"
#include "Vantrello/platform/MimeIcon.h"
#include "Vantrello/platform/QuietFile.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeDatabase>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Enough text to read; a large log is not loaded whole into the window.
constexpr qint64 kTextLimit = 1024 * 1024;

// The pages of a PDF that are shown: a document of any ordinary length,
// whose content stays within kPdfContentBudget.
constexpr int kPdfPages = 300;

// The image at `path` decoded to fit `longestSide`; null when it is not a
// regular file or cannot be decoded. Read without touching its access time.
QImage previewImage(const QString &path, int longestSide)
{
    const QuietFile quiet(path);
    QFile file;
    if (!quiet.openDevice(file))
        return {};
    return readBoundedImage(file, longestSide).image;
}

// The PDF at `path` checked and its first pages written for the renderer;
// absent when it is refused. Never through a link: the preview shows the
// file itself.
std::optional<BoundedPdf> checkedPdf(const QString &path)
{
    const QuietFile file(path, FinalLink::refuse);
    if (!file.isOpen())
        return std::nullopt;
    return boundedPdf(file.fd(), kPdfPages);
}

} // namespace

PreviewWindow::PreviewWindow(AppState &app, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_app(app)
{
    setObjectName(QStringLiteral("previewWindow"));
    setFocusPolicy(Qt::StrongFocus);
    resize(720, 540);
    m_stack = new QStackedWidget(this);

    m_image = new QLabel(m_stack);
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setMinimumSize(1, 1);
    m_stack->addWidget(m_image);

    m_pdf = new QPdfDocument(this);
    // Made after the document, so it is destroyed after it too.
    m_pdfBytes = new QBuffer(this);
    m_pdfView = new QPdfView(m_stack);
    m_pdfView->setDocument(m_pdf);
    m_pdfView->setPageMode(QPdfView::PageMode::MultiPage);
    m_pdfView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_stack->addWidget(m_pdfView);

    m_text = new QPlainTextEdit(m_stack);
    m_text->setReadOnly(true);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_stack->addWidget(m_text);

    auto *factsPage = new QWidget(m_stack);
    auto *factsLayout = new QVBoxLayout(factsPage);
    factsLayout->addStretch(1);
    m_icon = new QLabel(factsPage);
    factsLayout->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_facts = new QLabel(factsPage);
    m_facts->setTextFormat(Qt::PlainText);
    m_facts->setAlignment(Qt::AlignCenter);
    factsLayout->addWidget(m_facts, 0, Qt::AlignHCenter);
    factsLayout->addStretch(1);
    m_stack->addWidget(factsPage);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    connect(&app, &AppState::quickLookURLChanged, this, &PreviewWindow::follow);
    follow();
}

PreviewWindow::Kind PreviewWindow::kindOf(const QString &path)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    if (type.inherits(QStringLiteral("application/pdf")))
        return Kind::pdf;
    if (type.name().startsWith(QLatin1String("image/"))
        && QImageReader::supportedMimeTypes().contains(type.name().toLatin1()))
        return Kind::image;
    if (type.inherits(QStringLiteral("text/plain")))
        return Kind::text;
    return Kind::facts;
}

void PreviewWindow::follow()
{
    const std::optional<QString> &path = m_app.quickLookURL();
    if (!path) {
        hide();
        ++m_shown;
        closePdf();
        m_path.clear();
        return;
    }
    if (*path != m_path)
        showFile(*path);
    show();
    raise();
    // The keyboard comes along, so Space and Escape close the preview at once.
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

void PreviewWindow::showFile(const QString &path)
{
    m_path = path;
    m_kind = kindOf(path);
    const quint64 shown = ++m_shown;
    setWindowTitle(QFileInfo(path).fileName());
    closePdf();
    // Files are read and decoded off the main thread: a large photo takes a
    // while, and a slow volume longer. Until then the page stays empty.
    if (m_kind == Kind::image) {
        m_image->clear();
        m_stack->setCurrentWidget(m_image);
        const int longestSide = std::max(width(), height()) * int(std::ceil(devicePixelRatioF()));
        runInBackground(TaskPriority::UserInitiated, this,
                        [path, longestSide] { return previewImage(path, longestSide); },
                        [this, shown](const QImage &image) {
                            if (shown != m_shown)
                                return;
                            if (image.isNull())
                                return showFacts();
                            m_image->setPixmap(QPixmap::fromImage(
                                image.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
                        });
        return;
    }
    if (m_kind == Kind::pdf) {
        // A hostile PDF would keep the renderer busy for ever, so it never
        // reads the file itself, and the check runs off the main thread.
        m_stack->setCurrentWidget(m_pdfView);
        runInBackground(TaskPriority::UserInitiated, this, [path] { return checkedPdf(path); },
                        [this, shown](std::optional<BoundedPdf> checked) {
                            if (shown == m_shown)
                                showPdf(std::move(checked));
                        });
        return;
    }
    if (m_kind == Kind::text) {
        m_text->clear();
        m_stack->setCurrentWidget(m_text);
        runInBackground(TaskPriority::UserInitiated, this, [path] { return readFileQuietly(path, kTextLimit); },
                        [this, shown](const std::optional<QByteArray> &bytes) {
                            if (shown != m_shown)
                                return;
                            if (!bytes)
                                return showFacts();
                            m_text->setPlainText(QString::fromUtf8(*bytes));
                        });
        return;
    }
    showFacts();
}

void PreviewWindow::showPdf(std::optional<BoundedPdf> checked)
{
    if (checked) {
        if (loadCheckedPdf(*m_pdf, *m_pdfBytes, std::move(*checked), kPdfPages) > 0)
            return;
        closePdf();
    }
    showFacts();
}

void PreviewWindow::showFacts()
{
    // Unreadable, refused or of no viewable type: what is known about the file.
    m_kind = Kind::facts;
    const QFileInfo info(m_path);
    m_icon->setPixmap(QPixmap::fromImage(mimeIconImage(m_path, 128)));
    const QString kind = QMimeDatabase().mimeTypeForFile(m_path, QMimeDatabase::MatchExtension).comment();
    m_facts->setText(info.fileName() + QLatin1Char('\n') + kind + QLatin1Char('\n') + formatByteCount(info.size())
                     + QLatin1Char('\n') + formatDetailDate(info.lastModified()));
    m_stack->setCurrentIndex(3);
}

void PreviewWindow::closePdf()
{
    // The document first: it reads from the bytes until it is closed.
    m_pdf->close();
    m_pdfBytes->close();
    m_pdfBytes->setData(QByteArray());
}

void PreviewWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    m_app.setQuickLookURL(std::nullopt);
}

void PreviewWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Escape) {
        m_app.setQuickLookURL(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}
