/*
 * Builds the page once, in the constructor, and from then on only shows what the models hold.
 * Typing goes to AskModel::setDraft, and Return, the Ask button and the example buttons go to
 * AskModel::ask. The results come back as signals, and each update method answers one by reading
 * the model again instead of using the signal's arguments. The update methods use widgets that the
 * make methods create, so all four make methods must run before the first signal is connected or
 * the first update is called.
 */
#include "Vantrello/app/search/AskView.h"

#include "Vantrello/app/search/GrowingText.h"
#include "Vantrello/app/search/SourceRow.h"
#include "Vantrello/app/shell/FocusRing.h"
#include "Vantrello/app/shell/Labels.h"
#include "Vantrello/app/shell/PageScroll.h"
#include "Vantrello/app/shell/PaletteFollow.h"
#include "Vantrello/app/shell/RoundedFill.h"
#include "Vantrello/app/shell/TextTones.h"
#include "Vantrello/platform/Symbols.h"
#include "Vantrello/search/AskModel.h"
#include "Vantrello/search/LocalModel.h"
#include "Vantrello/search/TextIndex.h"
#include "Vantrello/store/LibraryStore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr qreal titleScale = 1.7;
constexpr qreal title3Scale = 1.25;
constexpr qreal headlineScale = 1.0;

// A box on a rounded rectangle of one colour at an opacity.
class RoundedBox : public QWidget
{
public:
    RoundedBox(QPalette::ColorRole role, qreal opacity, QWidget *parent)
        : QWidget(parent), m_role(role), m_opacity(opacity)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The colour is looked up by role at each paint, so a changed palette shows at the next
        // repaint with nothing stored to refresh.
        fillRounded(painter, QRectF(rect()), 14, palette().color(m_role), m_opacity);
    }

private:
    QPalette::ColorRole m_role;
    qreal m_opacity;
};

QProgressBar *smallProgress(QWidget *parent)
{
    auto *progress = new QProgressBar(parent);
    // Minimum and maximum both 0 put QProgressBar in its busy state: it shows that work goes on,
    // not how much is done.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(40, 8);
    return progress;
}

// A symbol and a plain text in the callout font, secondary style.
QWidget *symbolLine(const QString &symbol, QLabel *label, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *icon = new QLabel(row);
    // A pixmap has its colour fixed when it is drawn, so the drawing is handed to followPalette
    // instead of being done once here.
    followPalette(icon, [icon, symbol] {
        icon->setPixmap(symbolIcon(symbol, icon->palette().color(QPalette::WindowText)).pixmap(16, 16));
    });
    layout->addWidget(icon, 0, Qt::AlignTop);
    // The row becomes the label's parent, whatever parent the label came with. updateReadingBanner
    // and updateModelStatus depend on this: they reach the row through the label's parentWidget()
    // to show or hide symbol and text together.
    label->setParent(row);
    label->setFont(scaledFont(label->font(), calloutScale));
    setTextTone(label, TextTone::secondary);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    return row;
}

} // namespace

AskView::AskView(AskModel &model, const QStringList &examples, LibraryStore &store, AppState &app,
                 LocalModel &localModel, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_store(store)
    , m_app(app)
    , m_localModel(localModel)
{
    setObjectName(QStringLiteral("askPage"));
    QScrollArea *scroll = pageScrollArea(this);

    auto *content = new QWidget(scroll);
    auto *contentLayout = new QHBoxLayout(content);
    contentLayout->setContentsMargins(28, 28, 28, 28);
    auto *column = new QWidget(content);
    // The column stops growing at 820, and what is left of the width goes to the stretch behind
    // it. A content widget 1200 wide has 1144 inside its margins, so 324 stay empty on the right.
    column->setMaximumWidth(820);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(22);
    contentLayout->addWidget(column, 1, Qt::AlignTop);
    contentLayout->addStretch(0);
    scroll->setWidget(content);

    layout->addWidget(makeHeader());
    layout->addWidget(makeQuestionField());
    // The make methods parent their widgets to the page, and addWidget then moves them into the
    // column. m_examples and m_answerArea are kept because updateAnswerArea shows one or the
    // other.
    m_examples = makeExamples(examples);
    layout->addWidget(m_examples);
    m_answerArea = makeAnswerArea();
    layout->addWidget(m_answerArea);
    layout->addStretch(1);

    // A typed character comes back here as a changed draft. The comparison lets that echo pass
    // without setText, which would move the cursor to the end while the user edits in the middle
    // of the question.
    connect(&m_model, &AskModel::draftChanged, this, [this] {
        if (m_field->text() != m_model.draft())
            m_field->setText(m_model.draft());
    });
    connect(&m_model, &AskModel::thinkingChanged, this, &AskView::updateButton);
    // The four signals have the same signature, so one loop can connect them. updateAnswerArea
    // sets each part from the model's present state, so it does not matter which of them comes
    // first.
    for (auto signal : {&AskModel::questionChanged, &AskModel::answerChanged, &AskModel::noteChanged,
                        &AskModel::thinkingChanged})
        connect(&m_model, signal, this, &AskView::updateAnswerArea);
    // Kept out of the loop above because this slot deletes and makes the source rows again, which
    // must not happen for each piece of a growing answer.
    connect(&m_model, &AskModel::passagesChanged, this, &AskView::updateSources);
    TextIndex &index = m_store.textIndex();
    for (auto signal : {&TextIndex::isRunningChanged, &TextIndex::processedChanged, &TextIndex::totalChanged})
        connect(&index, signal, this, &AskView::updateReadingBanner);

    connect(&m_localModel, &LocalModel::stateChanged, this, &AskView::updateModelStatus);
    // Followed while the examples show, not only while the status row does:
    // the row hides itself while the model is available, and a server that
    // goes away then must still be seen.
    m_localModel.follow(m_examples);

    // The signals report only changes, so what the models already hold has to be fetched once
    // here. With an empty draft setText changes nothing and textChanged does not fire, hence the
    // direct call to updateButton.
    m_field->setText(m_model.draft());
    updateButton();
    updateReadingBanner();
    updateModelStatus();
    updateSources();
    updateAnswerArea();
}

QWidget *AskView::makeHeader()
{
    auto *header = new QWidget(this);
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(symbolHeading(QStringLiteral("sparkles"), QStringLiteral("Ask Vantrello"), 28, titleScale, header));
    QLabel *subtitle = plainLabel(
        QStringLiteral("Ask a question about your files. Vantrello looks through the text it has read in your "
                       "documents, PDFs and screenshots, and answers on this computer — nothing is uploaded."),
        header, QStringLiteral("askSubtitle"));
    subtitle->setWordWrap(true);
    setTextTone(subtitle, TextTone::secondary);
    layout->addWidget(subtitle);
    return header;
}

QWidget *AskView::makeQuestionField()
{
    auto *box = new RoundedBox(QPalette::WindowText, 0.06, this);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);
    auto *icon = new QLabel(box);
    followPalette(icon, [icon] {
        icon->setPixmap(
            symbolIcon(QStringLiteral("questionmark.bubble"), secondaryText(icon->palette())).pixmap(22, 22));
    });
    layout->addWidget(icon);
    m_field = new QLineEdit(box);
    m_field->setObjectName(QStringLiteral("questionField"));
    m_field->setFrame(false);
    m_field->setFont(scaledFont(font(), title3Scale));
    m_field->setPlaceholderText(QStringLiteral("Ask anything, e.g. “When does my passport expire?”"));
    // With no frame and a transparent base, the rounded box behind the field serves as its
    // background.
    QPalette clear = m_field->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(clear);
    layout->addWidget(m_field, 1);
    // Given the focus (a click, Return from the sidebar, Tab), the page puts
    // it in the question field.
    setFocusProxy(m_field);
    // The same 14 that RoundedBox passes to fillRounded; keep the two equal.
    FocusRing::attach(m_field, box, 14);
    auto *button = new QPushButton(QStringLiteral("Ask"), box);
    button->setObjectName(QStringLiteral("askButton"));
    button->setDefault(true);
    FocusRing::attach(button);
    // The member has the base type QAbstractButton, so what only QPushButton offers, such as
    // setDefault, is called through the local pointer.
    m_askButton = button;
    layout->addWidget(m_askButton);
    m_fieldProgress = smallProgress(box);
    layout->addWidget(m_fieldProgress);

    // textEdited fires for the user's edits but not for setText, so a draft that came from the
    // model is not written back to it. The draft is set first because updateButton reads the
    // model, not the field.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model.setDraft(text);
        updateButton();
    });
    // Covers the changes textEdited leaves out, those made by setText.
    connect(m_field, &QLineEdit::textChanged, this, &AskView::updateButton);
    connect(m_field, &QLineEdit::returnPressed, this, &AskView::askDraft);
    connect(m_askButton, &QAbstractButton::clicked, this, &AskView::askDraft);
    return box;
}

// The area also holds the reading banner and the model status, so both disappear with the examples
// once a question is asked, whatever their own rows are set to.
QWidget *AskView::makeExamples(const QStringList &examples)
{
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("exampleQuestions"));
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    QLabel *heading = plainLabel(QStringLiteral("Try asking"), area, QStringLiteral("examplesHeading"));
    scaleFont(heading, headlineScale, true);
    layout->addWidget(heading);
    for (const QString &example : examples) {
        auto *button = new QToolButton(area);
        button->setObjectName(QStringLiteral("exampleQuestion"));
        button->setText(example);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(scaledFont(font(), calloutScale));
        // A link, in the link colour of the palette in force.
        setTextTone(button, TextTone::link);
        followPalette(button, [button] {
            button->setIcon(
                symbolIcon(QStringLiteral("arrow.up.right"), button->palette().color(QPalette::ButtonText)));
        });
        // The text is captured by value, since `example` only refers into the caller's list while
        // the loop runs. The click asks it directly, without going through the field or askDraft.
        connect(button, &QAbstractButton::clicked, this, [this, example] { m_model.ask(example); });
        layout->addWidget(button, 0, Qt::AlignLeft);
    }
    m_readingBanner = new QLabel(area);
    m_readingBanner->setObjectName(QStringLiteral("readingBanner"));
    m_readingBanner->setTextFormat(Qt::PlainText);
    QWidget *banner = symbolLine(QStringLiteral("hourglass"), m_readingBanner, area);
    banner->setObjectName(QStringLiteral("readingBannerRow"));
    layout->addWidget(banner);
    m_modelStatus = new QLabel(area);
    m_modelStatus->setObjectName(QStringLiteral("modelStatus"));
    m_modelStatus->setTextFormat(Qt::PlainText);
    QWidget *status = symbolLine(QStringLiteral("info.circle"), m_modelStatus, area);
    status->setObjectName(QStringLiteral("modelStatusRow"));
    layout->addWidget(status);
    return area;
}

// Creates the parts with empty texts; updateAnswerArea fills them and decides which of them show.
QWidget *AskView::makeAnswerArea()
{
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("answerArea"));
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    m_questionLabel = plainLabel(QString(), area, QStringLiteral("askedQuestion"));
    m_questionLabel->setWordWrap(true);
    scaleFont(m_questionLabel, headlineScale, true);
    layout->addWidget(m_questionLabel);

    m_progressRow = new QWidget(area);
    auto *progressLayout = new QHBoxLayout(m_progressRow);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->addWidget(smallProgress(m_progressRow));
    m_progressText = plainLabel(QString(), m_progressRow, QStringLiteral("progressText"));
    setTextTone(m_progressText, TextTone::secondary);
    progressLayout->addWidget(m_progressText, 1);
    layout->addWidget(m_progressRow);

    m_answerBox = new RoundedBox(QPalette::Highlight, 0.12, area);
    auto *answerLayout = new QVBoxLayout(m_answerBox);
    answerLayout->setContentsMargins(16, 16, 16, 16);
    m_answerText = new GrowingText(m_answerBox);
    m_answerText->setObjectName(QStringLiteral("answerText"));
    m_answerText->setFont(scaledFont(font(), title3Scale));
    answerLayout->addWidget(m_answerText);
    layout->addWidget(m_answerBox);

    m_noteText = new QLabel(area);
    m_noteText->setObjectName(QStringLiteral("noteText"));
    // By default QLabel guesses whether a text is rich text; as plain text, a note containing "<"
    // or "&" shows just as it is written.
    m_noteText->setTextFormat(Qt::PlainText);
    m_noteRow = symbolLine(QStringLiteral("info.circle"), m_noteText, area);
    layout->addWidget(m_noteRow);

    m_sources = new QWidget(area);
    auto *sourcesLayout = new QVBoxLayout(m_sources);
    sourcesLayout->setContentsMargins(0, 0, 0, 0);
    sourcesLayout->setSpacing(8);
    m_sourcesHeader = plainLabel(QString(), m_sources, QStringLiteral("sourcesHeader"));
    scaleFont(m_sourcesHeader, headlineScale, true);
    sourcesLayout->addWidget(m_sourcesHeader);
    // The rows have a layout of their own, apart from the header, so updateSources can empty it
    // completely and sourceRows can return everything in it.
    m_sourceRows = new QVBoxLayout;
    m_sourceRows->setSpacing(8);
    sourcesLayout->addLayout(m_sourceRows);
    layout->addWidget(m_sources);
    return area;
}

void AskView::askDraft()
{
    // Return in the field arrives here even when the button is disabled or hidden, so the button's
    // enabled state serves as the rule for both ways of asking. With a draft of two blanks, Return
    // does nothing.
    if (m_askButton->isEnabled())
        m_model.ask(m_model.draft());
}

void AskView::updateButton()
{
    const bool thinking = m_model.thinking();
    m_askButton->setVisible(!thinking);
    m_fieldProgress->setVisible(thinking);
    // Blank means spaces and tabs here, as in the search field.
    const QString draft = m_model.draft();
    // all_of is true for no characters at all, so an empty draft counts as blank too. Other white
    // space, such as a no-break space, counts as text.
    const bool blank = std::all_of(draft.cbegin(), draft.cend(), [](QChar c) { return c == u' ' || c == u'\t'; });
    // Disabled while thinking although it is hidden then as well: askDraft checks only
    // isEnabled(), and without this Return could ask a second question during the first.
    m_askButton->setEnabled(!thinking && !blank);
}

void AskView::updateReadingBanner()
{
    const TextIndex &index = m_store.textIndex();
    m_readingBanner->setText(QStringLiteral("Vantrello is still reading your files (") + QString::number(index.processed())
                             + QStringLiteral(" of ") + QString::number(index.total())
                             + QStringLiteral("). Answers get better as it finishes."));
    // Hides the whole row, since hiding the label alone would leave the hourglass standing.
    m_readingBanner->parentWidget()->setVisible(index.isRunning());
}

void AskView::updateModelStatus()
{
    // Shown only while the model cannot write answers: what the user would
    // otherwise learn from the note of their first question.
    const std::optional<QString> message = m_localModel.availabilityMessage();
    m_modelStatus->setText(m_localModel.state() == LocalModel::State::checking
                               ? QStringLiteral("Checking for the local model…")
                               : message.value_or(QString()));
    // Text and visibility are decided separately: the checking state changes only the wording,
    // while the row shows exactly when there is an availability message.
    m_modelStatus->parentWidget()->setVisible(message.has_value());
}

void AskView::updateAnswerArea()
{
    // An empty question stands for "nothing asked yet". Examples and answer area are never both
    // set visible, and a question that becomes empty again brings the examples back.
    const bool asked = !m_model.question().isEmpty();
    m_examples->setVisible(!asked);
    m_answerArea->setVisible(asked);
    m_questionLabel->setText(m_model.question());
    const bool thinking = m_model.thinking();
    m_progressRow->setVisible(thinking);
    // Passages mark the step from searching to writing. While thinking with none, the row says
    // "Looking through your files…"; once three arrive, it says "Writing an answer…" above three
    // rows headed "Matching files". The heading becomes "Sources" when thinking ends with an
    // answer, and stays as it is when there is none.
    m_progressText->setText(m_model.passages().isEmpty() ? QStringLiteral("Looking through your files…")
                                                         : QStringLiteral("Writing an answer…"));
    // While the model writes, its answer so far is shown as it grows; it can
    // be selected once written (a selectable text is laid out anew, whole,
    // with each piece).
    m_answerBox->setVisible(m_model.answer().has_value());
    m_answerText->setTextInteractionFlags(thinking ? Qt::NoTextInteraction
                                                   : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_answerText->setText(m_model.answer().value_or(QString()));
    // A note waits until thinking ends, and can then stand below an answer or alone.
    m_noteRow->setVisible(!thinking && m_model.note().has_value());
    m_noteText->setText(m_model.note().value_or(QString()));
    // The files are sources of an answer once it is written; while it is
    // being written they are only the files that match.
    m_sourcesHeader->setText(m_model.answer() && !thinking ? QStringLiteral("Sources")
                                                           : QStringLiteral("Matching files"));
    m_sources->setVisible(!m_model.passages().isEmpty());
}

void AskView::updateSources()
{
    // takeAt hands over the layout item and returns null once the layout is empty, which ends the
    // loop. Deleting an item does not delete its widget, so both are deleted here.
    while (QLayoutItem *item = m_sourceRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<RetrievedPassage> &passages = m_model.passages();
    // Rows are numbered from 1, so passage 0 becomes source 1. The question's words are read at
    // this moment; a question that changes later does not rebuild the rows until the passages
    // change too.
    for (qsizetype i = 0; i < passages.size(); ++i)
        m_sourceRows->addWidget(
            new SourceRow(int(i + 1), passages[i], queryWords(m_model.question()), m_store, m_app, m_sources));
    // passagesChanged is connected to this method alone, so the progress text and the visibility
    // of the sources, which depend on the passages, are brought up to date from here.
    updateAnswerArea();
}

QList<QWidget *> AskView::sourceRows() const
{
    QList<QWidget *> rows;
    for (int i = 0; i < m_sourceRows->count(); ++i)
        rows.append(m_sourceRows->itemAt(i)->widget());
    return rows;
}

void AskView::showEvent(QShowEvent *event)
{
    // Qt calls a show spontaneous when the window system caused it, as when a minimised window is
    // restored. Switching to this page inside the application is not, and so moves the focus.
    QWidget::showEvent(event);
    // However the page was reached, typing asks; a window brought back from
    // the dock keeps its own focus.
    if (!event->spontaneous())
        m_field->setFocus(Qt::OtherFocusReason);
}
