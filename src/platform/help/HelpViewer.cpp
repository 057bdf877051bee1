// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/help/HelpViewer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <system_error>
#include <variant>
#include <vector>

#include "platform/Catalog.h"
#include "platform/Errors.h"
#include "platform/help/GuideDocument.h"
#include "toolkit/EscapeKey.h"
#include "toolkit/TextEscapes.h"
#include "toolkit/WindowAccessible.h"
#include "toolkit/WindowFit.h"

namespace platform {
namespace {

// Shows guide nodes as HTML in a text browser, one at a time, in a top-level window that is reused
// while open. OpenHelp finds or makes the viewer, and open() reads the file into document_ and
// picks the first node. That choice, clicked links and the Contents button go through goTo, which
// records the page being left in history_, while Back takes a page off history_ and calls showNode
// directly. showNode looks the name up in document_, renders the page or shows a note, and
// refreshes the buttons.
const QString kViewerName = QStringLiteral("HelpViewer");
// Links between nodes are rendered as "node:<percent-encoded name>" and handled here; the
// browser never follows a link by itself, so nothing in the file can open anything else.
const QString kNodeLinkPrefix = QStringLiteral("node:");

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

QString RenderSpan(const help::Span& span) {
    if (const auto* link = std::get_if<help::Link>(&span)) {
        // Encoding the name keeps spaces and reserved characters intact through the URL: A B
        // becomes node:A%20B, which followLink decodes again.
        const QString href = kNodeLinkPrefix + QUrl::toPercentEncoding(FromUtf8(link->target));
        return QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(href.toHtmlEscaped(), FromUtf8(link->label).toHtmlEscaped());
    }
    const auto& text = std::get<help::Text>(span);
    // Escaped before the style tags are added, so markup characters in the guide show as
    // themselves while the tags still work.
    QString html = FromUtf8(text.text).toHtmlEscaped();
    if (text.style.bold) {
        html = QStringLiteral("<b>") + html + QStringLiteral("</b>");
    }
    if (text.style.italic) {
        html = QStringLiteral("<i>") + html + QStringLiteral("</i>");
    }
    if (text.style.underline) {
        html = QStringLiteral("<u>") + html + QStringLiteral("</u>");
    }
    return html;
}

// The wrap mode decides both the paragraph style and what joins the source lines. With Words the
// line breaks stay and long lines wrap as well; with Smart the lines "one" and "two" flow together
// as "one two".
QString RenderNode(const help::Node& node) {
    // Unwrapped guides are laid out by hand for a fixed-width font.
    QString paragraphStyle = QStringLiteral("white-space: pre; font-family: monospace");
    QString lineBreak = QStringLiteral("<br>");
    if (node.wrap == help::Wrap::Words) {
        paragraphStyle = QStringLiteral("white-space: pre-wrap");
    } else if (node.wrap == help::Wrap::Smart) {
        paragraphStyle = QStringLiteral("white-space: normal");
        lineBreak = QStringLiteral(" ");
    }
    QString html;
    for (const help::Paragraph& paragraph : node.paragraphs) {
        html += QStringLiteral("<p style=\"%1\">").arg(paragraphStyle);
        for (std::size_t i = 0; i < paragraph.size(); ++i) {
            if (i > 0) {
                html += lineBreak;
            }
            for (const help::Span& span : paragraph[i]) {
                html += RenderSpan(span);
            }
        }
        html += QStringLiteral("</p>");
    }
    return html;
}

// For the group "app" the key is "app/windows/HELP".
QString GeometryKey(const std::string& group) {
    return QString::fromStdString(group) + QStringLiteral("/windows/HELP");
}

class HelpViewer final : public QWidget {
  public:
    explicit HelpViewer(const HelpOptions& options)
        : QWidget(nullptr, Qt::Window),
          options_(options),
          text_(new QTextBrowser(this)),
          back_(
              new QPushButton(QString::fromUtf8(CatText(options.catalog, texts::kHelpBack)), this)),
          contents_(new QPushButton(
              QString::fromUtf8(CatText(options.catalog, texts::kHelpContents)), this)) {
        setObjectName(kViewerName);
        // The window has no parent to delete it, so closing it is what frees it.
        setAttribute(Qt::WA_DeleteOnClose);
        // A window of its own on the desktop, but read as the dialog it is.
        SetWindowRole(this, WindowRole::Dialog);
        text_->setObjectName(QStringLiteral("HelpText"));
        back_->setObjectName(QStringLiteral("HelpBackButton"));
        contents_->setObjectName(QStringLiteral("HelpContentsButton"));
        // With link opening off, a click only emits anchorClicked, which leads to followLink.
        text_->setOpenLinks(false);
        text_->setOpenExternalLinks(false);

        auto* buttons = new QHBoxLayout;
        buttons->addWidget(back_);
        buttons->addWidget(contents_);
        buttons->addStretch();
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(buttons);
        layout->addWidget(text_);
        resize(640, 520);

        connect(text_, &QTextBrowser::anchorClicked, this, &HelpViewer::followLink);
        connect(back_, &QPushButton::clicked, this, &HelpViewer::goBack);
        connect(contents_, &QPushButton::clicked, this,
                [this] { goTo(QString::fromStdString(contentsNode())); });
        connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this), &QShortcut::activated,
                this, &QWidget::close);
        CloseOnEscape(this, [this] { close(); });
        // Lets the keyboard scroll the page at once, without a click into the text first.
        text_->setFocus();
    }

    // A closed viewer exists until Qt carries out its deferred deletion; this tells FindViewer not
    // to reuse it in that time.
    bool closing() const { return closing_; }

    // As large as the last help window, or as full, and centred over the window that asked.
    void place(const QWidget* over) {
        if (!options_.settingsGroup.empty()) {
            // Without a settings group nothing is remembered and the default size stays. The
            // geometry is restored first because it also brings back the maximised or full-screen
            // state tested below; such a window is not centred.
            const QByteArray geometry =
                QSettings().value(GeometryKey(options_.settingsGroup)).toByteArray();
            if (!geometry.isEmpty()) {
                restoreGeometry(geometry);
            }
        }
        if (!isMaximized() && !isFullScreen()) {
            CentreOver(this, over);
        }
    }

    // Reads the file again, so an edited or newly installed file is picked up.
    void open(const std::filesystem::path& file, const QString& node, bool contentsWhenMissing) {
        if (file != file_) {
            history_.clear();
            current_.clear();
        }
        file_ = file;
        std::error_code error;
        document_ = help::ReadGuideFile(file, error);
        if (error == std::errc::invalid_argument) {
            showFileNote(QString::fromUtf8(CatText(options_.catalog, texts::kHelpNotRegular))
                             .arg(QString::fromStdString(file.string())));
        } else if (error) {
            showFileNote(QString::fromUtf8(CatText(options_.catalog, texts::kHelpCannotOpen))
                             .arg(QString::fromStdString(file.string()),
                                  QString::fromStdString(ErrorText(error.value()))));
        } else if (document_.nodes().empty()) {
            showFileNote(QString::fromUtf8(CatText(options_.catalog, texts::kHelpDamaged))
                             .arg(QString::fromStdString(file.string())));
        } else {
            const QString contents = QString::fromStdString(document_.toc());
            const bool missing = document_.FindNode(node.toStdString()) == nullptr;
            goTo(node.isEmpty() || (missing && contentsWhenMissing) ? contents : node);
        }
    }

  protected:
    void closeEvent(QCloseEvent* event) override {
        closing_ = true;
        // An unset keepsPlace counts as consent. When it is set it is asked at closing time, so
        // its answer can change while the window is open.
        if (!options_.settingsGroup.empty() && (!options_.keepsPlace || options_.keepsPlace())) {
            QSettings().setValue(GeometryKey(options_.settingsGroup), saveGeometry());
        }
        QWidget::closeEvent(event);
    }

  private:
    void goTo(const QString& node) {
        // Going to the page already shown adds no history entry, so Back does not appear to do
        // nothing.
        if (!current_.isEmpty() && current_ != node) {
            history_.push_back(current_);
        }
        showNode(node);
    }

    void goBack() {
        if (history_.empty()) {
            return;
        }
        // Copied before pop_back, which destroys the entry. showNode is used instead of goTo
        // because goTo would push the page being left, and Back would then swing between two
        // pages.
        const QString previous = history_.back();
        history_.pop_back();
        showNode(previous);
    }

    void followLink(const QUrl& url) {
        // The fully encoded form is needed so that the name is decoded exactly once below. Links
        // without the node prefix are ignored.
        const QString href = url.toString(QUrl::FullyEncoded);
        if (href.startsWith(kNodeLinkPrefix)) {
            goTo(QUrl::fromPercentEncoding(href.mid(kNodeLinkPrefix.size()).toUtf8()));
        }
    }

    void showNode(const QString& name) {
        current_ = name;
        if (const help::Node* node = document_.FindNode(name.toStdString())) {
            setWindowTitle(
                PlainTitle(QString::fromUtf8(CatText(options_.catalog, texts::kHelpPageTitle))
                               .arg(FromUtf8(node->title))));
            text_->setHtml(RenderNode(*node));
        } else {
            showNote(QString::fromUtf8(CatText(options_.catalog, texts::kHelpNoPage)).arg(name));
        }
        updateButtons();
    }

    // Used when the file gives no pages at all: with history_ and current_ empty, Back is disabled
    // and the next page opened has no predecessor.
    void showFileNote(const QString& note) {
        history_.clear();
        current_.clear();
        showNote(note);
        updateButtons();
    }

    void showNote(const QString& note) {
        setWindowTitle(PlainTitle(QString::fromUtf8(CatText(options_.catalog, texts::kHelpTitle))));
        text_->setPlainText(note);
    }

    void updateButtons() {
        back_->setEnabled(!history_.empty());
        contents_->setEnabled(!document_.nodes().empty());
    }

    // The contents page named by the current node comes before that of the document. A missing
    // current node falls back to the document's as well.
    std::string contentsNode() const {
        const help::Node* node = document_.FindNode(current_.toStdString());
        return node != nullptr && !node->toc.empty() ? node->toc : document_.toc();
    }

    HelpOptions options_;
    QTextBrowser* text_;
    QPushButton* back_;
    QPushButton* contents_;
    std::filesystem::path file_;
    help::GuideDocument document_;
    QString current_;  // the node asked for, which may be missing from the file
    std::vector<QString> history_;
    bool closing_ = false;
};

// The help window that is still open, or nullptr.
HelpViewer* FindViewer() {
    // The viewer has no parent, so it is among the top-level widgets and no global pointer to it
    // has to be kept up to date.
    for (QWidget* candidate : QApplication::topLevelWidgets()) {
        auto* viewer = dynamic_cast<HelpViewer*>(candidate);
        if (viewer != nullptr && !viewer->closing()) {
            return viewer;
        }
    }
    return nullptr;
}

}  // namespace

void OpenHelp(const std::filesystem::path& guideFile, const std::string& node, QWidget* over,
              const HelpOptions& options) {
    HelpViewer* viewer = FindViewer();
    if (viewer == nullptr) {
        viewer = new HelpViewer(options);
        // Only a new viewer is placed; one already open stays where the user has it. It also keeps
        // the options it was made with, apart from contentsWhenMissing, which is passed on with
        // every call.
        viewer->place(over);
    }
    viewer->open(guideFile, QString::fromStdString(node), options.contentsWhenMissing);
    viewer->show();
    // show() does not bring an already visible window to the front, so it is raised and activated
    // as well.
    viewer->raise();
    viewer->activateWindow();
}

void CloseHelpWindows() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* viewer = dynamic_cast<HelpViewer*>(window)) {
            // close() runs closeEvent, which stores the geometry; the delete then frees the viewer
            // at once instead of waiting for an event loop that may no longer run. Viewers already
            // closed but not yet deleted are found here too, as closing() is not asked.
            viewer->close();
            delete viewer;
        }
    }
}

}  // namespace platform
