/*
 * Runs a dialog that turns each row of a CSV table into a seal file. OpenTable reads the table,
 * previews its first rows and guesses which columns fill the title, code, name and first line, and
 * UpdatePattern shows the file names the first three rows would get. Start plans one job a row and
 * shares the jobs among worker threads, which claim rows by index from next_. Workers report back
 * only through queued calls, so RowDone, Done and every control they touch run on the dialog's
 * thread. Done joins the workers and writes the summary.
 */
#include "ui/studio/StudioBatch.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/Errors.h"
#include "platform/Stream.h"
#include "seal/model/DesignJson.h"
#include "seal/render/SealRaster.h"

namespace {

constexpr int kPreviewRows = 5;

// The fields the dialog offers, as design paths.
void SetField(TSealDesign& d, const std::string& field, const std::string& value) {
    // The first-line column writes the text of the design's first line. Every other field name is
    // used as a path prefix, so "title" sets "title.text".
    if (field == "line1") return SetDesignField(d, "lines[0].text", value);
    SetDesignField(d, field + ".text", value);
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TBatchDialog::TBatchDialog(QWidget* parent, const TSealDesign& base) : QDialog(parent), base_(base) {
    setWindowTitle(tr("Seals from a Table"));
    auto* v = new QVBoxLayout(this);

    auto* fileRow = new QHBoxLayout;
    TableFile = new QLineEdit(this);
    TableFile->setReadOnly(true);
    TableFile->setPlaceholderText(tr("A CSV table: a header row, then one seal a row"));
    OpenButton = new QPushButton(tr("Open Table…"), this);
    Encoding = new QComboBox(this);
    Encoding->setAccessibleName(tr("Encoding"));
    Encoding->addItem(tr("Detected"), QString());
    // The first entry's data is an empty string, which asks for detection; the others pass their
    // name to the table reader.
    for (const char* e : {"UTF-8", "GB18030", "GBK", "UTF-16", "BIG5"}) Encoding->addItem(QString::fromLatin1(e), QString::fromLatin1(e));
    fileRow->addWidget(TableFile, 1);
    fileRow->addWidget(Encoding);
    fileRow->addWidget(OpenButton);
    v->addLayout(fileRow);

    Preview = new QTableWidget(this);
    Preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Preview->setMinimumHeight(150);
    Preview->horizontalHeader()->setStretchLastSection(true);
    v->addWidget(Preview, 1);

    auto* columns = new QGroupBox(tr("Columns"), this);
    auto* cf = new QFormLayout(columns);
    auto combo = [&](const QString& label) {
        auto* c = new QComboBox(this);
        cf->addRow(label, c);
        return c;
    };
    TitleColumn = combo(tr("Title"));
    CodeColumn = combo(tr("Code"));
    NameColumn = combo(tr("Name"));
    LineColumn = combo(tr("First line"));
    Pattern = new QLineEdit(this);
    Pattern->setToolTip(tr("Each seal's file name: column names in braces, e.g. {工号}_{姓名}"));
    cf->addRow(tr("File names"), Pattern);
    PatternResult = new QLabel(this);
    PatternResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cf->addRow(QString(), PatternResult);
    v->addWidget(columns);

    auto* out = new QGroupBox(tr("Output"), this);
    auto* of = new QFormLayout(out);
    auto* folderRow = new QHBoxLayout;
    Folder = new QLineEdit(this);
    FolderButton = new QPushButton(tr("Choose…"), this);
    folderRow->addWidget(Folder, 1);
    folderRow->addWidget(FolderButton);
    of->addRow(tr("Folder"), folderRow);
    Format = new QComboBox(this);
    // Each format's lower-case name is kept as item data and becomes the file extension in Plan.
    for (const std::string& f : table::BatchFormats()) Format->addItem(Q(f).toUpper(), Q(f));
    of->addRow(tr("Format"), Format);
    Dpi = new QSpinBox(this);
    Dpi->setRange(72, 2400);
    Dpi->setValue(600);
    Dpi->setSuffix(tr(" DPI"));
    of->addRow(tr("Resolution"), Dpi);
    v->addWidget(out);

    Progress = new QProgressBar(this);
    Progress->setValue(0);
    v->addWidget(Progress);
    Summary = new QPlainTextEdit(this);
    Summary->setReadOnly(true);
    Summary->setMaximumHeight(110);
    v->addWidget(Summary);

    auto* buttons = new QDialogButtonBox(this);
    StartButton = buttons->addButton(tr("Make Seals"), QDialogButtonBox::ActionRole);
    CancelButton = buttons->addButton(tr("Stop"), QDialogButtonBox::ActionRole);
    CloseButton = buttons->addButton(QDialogButtonBox::Close);
    // Start stays off until a table is read and its plan yields names, and Stop is enabled only
    // while a run is on.
    StartButton->setEnabled(false);
    CancelButton->setEnabled(false);
    v->addWidget(buttons);

    connect(OpenButton, &QPushButton::clicked, this, [this] {
        const QString f = AskTable ? AskTable() : QString();
        if (!f.isEmpty()) OpenTable(f);
    });
    connect(Encoding, &QComboBox::currentIndexChanged, this, [this] {
        // Changing the encoding rereads the open table with the new encoding, but never while a
        // run is using the rows.
        if (!tableName_.isEmpty() && !Running()) OpenTable(tableName_);
    });
    connect(FolderButton, &QPushButton::clicked, this, [this] {
        const QString f = AskFolder ? AskFolder() : QString();
        if (!f.isEmpty()) Folder->setText(f);
    });
    for (QComboBox* c : {TitleColumn, CodeColumn, NameColumn, LineColumn, Format})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { UpdatePattern(); });
    connect(Pattern, &QLineEdit::textChanged, this, [this] { UpdatePattern(); });
    connect(StartButton, &QPushButton::clicked, this, [this] { Start(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] {
        // Close first asks a running batch to stop. While workers are still running the dialog
        // stays open, so the user closes it again after Done.
        Cancel();
        if (!Running()) reject();
    });
    resize(640, 640);
}

TBatchDialog::~TBatchDialog() {
    // Destroying the dialog mid-run sets the stop flag and waits for each worker to leave its
    // loop, so no worker outlives the jobs it reads.
    if (cancel_) *cancel_ = true;
    for (std::thread& t : workers_) t.join();
}

bool TBatchDialog::OpenTable(const QString& fileName) {
    // tableName_ is set before reading, so an encoding change retries the same file even after a
    // failed read.
    tableName_ = fileName;
    TableFile->setText(QDir::toNativeSeparators(fileName));
    try {
        table::TTableOptions options;
        options.Encoding = Encoding->currentData().toString().toStdString();
        table_ = table::ReadTable(fileName.toStdString(), options);
    } catch (const std::exception& e) {
        // A failed read empties the table and the preview, so UpdatePattern and Start return early
        // until a table is read.
        table_ = {};
        Preview->clear();
        Preview->setRowCount(0);
        Preview->setColumnCount(0);
        PatternResult->clear();
        Summary->setPlainText(Q(table::ErrorText(e)));
        StartButton->setEnabled(false);
        return false;
    }
    const auto& header = table_.Header;
    Preview->clear();
    Preview->setColumnCount(static_cast<int>(header.size()));
    // At most five rows are shown, each headed by its line number in the file. Fields past the
    // header's width are not shown.
    Preview->setRowCount(std::min<int>(kPreviewRows, static_cast<int>(table_.Rows.size())));
    QStringList labels;
    for (const std::string& h : header) labels << Q(h);
    Preview->setHorizontalHeaderLabels(labels);
    for (int r = 0; r < Preview->rowCount(); ++r) {
        const auto& row = table_.Rows[static_cast<std::size_t>(r)];
        Preview->setVerticalHeaderItem(r, new QTableWidgetItem(QString::number(row.Line)));
        for (int c = 0; c < static_cast<int>(std::min(row.Fields.size(), header.size())); ++c)
            Preview->setItem(r, c, new QTableWidgetItem(Q(row.Fields[static_cast<std::size_t>(c)])));
    }
    // Each field's column: the one its header names, as the command line
    // recognises them, or none.
    const std::pair<QComboBox*, const char*> fields[] = {
        {TitleColumn, "title"}, {CodeColumn, "code"}, {NameColumn, "name"}, {LineColumn, "line1"}};
    for (const auto& [box, field] : fields) {
        // The blocker stops the box, while it is refilled, from firing UpdatePattern with a
        // half-built list; UpdatePattern is called once at the end instead.
        const QSignalBlocker hold(box);
        box->clear();
        box->addItem(tr("(none)"), -1);
        int chosen = 0;
        for (std::size_t i = 0; i < header.size(); ++i) {
            box->addItem(Q(header[i]), static_cast<int>(i));
            // Index 0 is "(none)", so header i sits at box index i+1. The first header recognised
            // as the field wins, and chosen 0 means none matched.
            if (!chosen && table::RecognisedField(header[i]) == field) chosen = box->count() - 1;
        }
        box->setCurrentIndex(chosen);
    }
    const bool staff = std::count(header.begin(), header.end(), "工号") && std::count(header.begin(), header.end(), "姓名");
    // With both staff columns present the names become "{工号}_{姓名}". Otherwise the pattern is the
    // first column in braces, or nothing for a table with no header.
    Pattern->setText(staff ? QStringLiteral("{工号}_{姓名}") : header.empty() ? QString() : u'{' + Q(header[0]) + u'}');
    // A folder already in the field is kept from table to table; otherwise a "seals" folder beside
    // the table is proposed.
    if (Folder->text().isEmpty()) Folder->setText(QFileInfo(fileName).absolutePath() + QStringLiteral("/seals"));
    const int rows = static_cast<int>(table_.Rows.size());
    Summary->setPlainText(rows == 1 ? tr("1 row, read as %1").arg(Q(table_.Encoding))
                                    : tr("%1 rows, read as %2").arg(rows).arg(Q(table_.Encoding)));
    UpdatePattern();
    return true;
}

table::TBatchPlan TBatchDialog::Plan() const {
    table::TFieldMap maps;
    const std::pair<QComboBox*, const char*> fields[] = {
        {TitleColumn, "title"}, {CodeColumn, "code"}, {NameColumn, "name"}, {LineColumn, "line1"}};
    for (const auto& [box, field] : fields) {
        // The item data is the header index, and -1 for "(none)", which adds no mapping.
        const int column = box->currentData().toInt();
        if (column >= 0) maps.emplace_back(field, table_.Header[static_cast<std::size_t>(column)]);
    }
    // The format becomes the extension: the pattern "{A}" with PNG chosen gives "{A}.png".
    const std::string pattern = Pattern->text().toStdString() + "." + Format->currentData().toString().toStdString();
    table::TBatchPlan plan = table::PlanBatch(table_.Header, maps, pattern);
    // Only the columns chosen here fill fields.
    std::erase_if(plan.Fields, [&](const auto& f) {
        return std::none_of(maps.begin(), maps.end(), [&](const auto& m) {
            return m.first == f.second && m.second == table_.Header[f.first];
        });
    });
    return plan;
}

void TBatchDialog::UpdatePattern() {
    // There is nothing to preview before a table is read.
    if (table_.Header.empty()) return;
    QStringList lines;
    try {
        const table::TBatchPlan plan = Plan();
        const std::vector<table::TTableRow> first(
            table_.Rows.begin(), table_.Rows.begin() + std::min<std::ptrdiff_t>(3, std::ssize(table_.Rows)));
        for (const table::TRowJob& j : table::PlanRows(plan, first))
            lines << (j.Error.empty() ? Q(j.Output) : Q(j.Error));
        StartButton->setEnabled(!Running() && !table_.Rows.empty());
    } catch (const std::exception& e) {
        lines << Q(e.what());
        StartButton->setEnabled(false);
    }
    PatternResult->setText(lines.join(u'\n'));
}

void TBatchDialog::Start() {
    if (Running() || table_.Header.empty()) return;
    try {
        // A planning error, such as a bad pattern, is only reported and leaves the previous state
        // untouched.
        jobs_ = table::PlanRows(Plan(), table_.Rows);
    } catch (const std::exception& e) {
        Summary->setPlainText(Q(e.what()));
        return;
    }
    folder_ = Folder->text();
    if (folder_.isEmpty() || !QDir().mkpath(folder_)) {
        Summary->setPlainText(tr("Cannot create the folder %1").arg(folder_));
        return;
    }
    // errors_ has one slot per job, so failures are listed in table order rather than in the order
    // workers finish them.
    errors_.assign(jobs_.size(), QString());
    done_ = written_ = 0;
    next_ = 0;
    // Each run gets a fresh flag. Workers hold their own share of it, so the flag stays valid for
    // them even after a later Start replaces it.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    Progress->setRange(0, static_cast<int>(jobs_.size()));
    Progress->setValue(0);
    Summary->clear();
    StartButton->setEnabled(false);
    CancelButton->setEnabled(true);
    OpenButton->setEnabled(false);

    // One worker per hardware thread, but never more than there are jobs and never fewer than one.
    // 8 hardware threads and 3 rows give 3 workers, and a reported count of 0 gives 1.
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1,
                                   std::max(1, static_cast<int>(jobs_.size())));
    table::TBatchJob batch;
    batch.Base = base_;
    batch.Set = SetField;
    batch.Folder = folder_.toStdString();
    batch.Dpi = Dpi->value();
    auto ended = std::make_shared<std::atomic<int>>(0);
    for (int t = 0; t < threads; ++t) {
        // batch is captured by value, so each worker has its own copy and reads no controls.
        workers_.emplace_back([this, batch, threads, ended, cancel = cancel_] {
            // Each worker draws its rows on one canvas, reused from row to row.
            TSealCanvas canvas;
            // The flag is checked before each claim, so after Stop each worker finishes at most
            // the row it already holds.
            for (int i; !*cancel && (i = next_++) < static_cast<int>(jobs_.size());) {
                const table::TRowJob& job = jobs_[static_cast<std::size_t>(i)];
                QString error;
                try {
                    // Whole or not at all: a stop or a crash leaves no part-written seal.
                    table::RunBatchRow(batch, job, &canvas);
                } catch (const std::exception& e) {
                    error = Q(table::ErrorText(e));
                    if (!error.startsWith(QLatin1String("line ")))
                        error = QStringLiteral("line %1: ").arg(job.Line) + error;
                }
                // The queued call runs RowDone on the dialog's thread, so a worker never touches a
                // widget.
                QMetaObject::invokeMethod(this, [this, i, error] { RowDone(i, error); }, Qt::QueuedConnection);
            }
            // Each worker counts itself out after its last row, and only the last one to finish
            // posts Done.
            if (++*ended == threads) QMetaObject::invokeMethod(this, [this] { Done(); }, Qt::QueuedConnection);
        });
    }
}

void TBatchDialog::Cancel() {
    if (cancel_) *cancel_ = true;
}

void TBatchDialog::RowDone(int index, const QString& error) {
    ++done_;
    if (error.isEmpty()) ++written_;
    else errors_[static_cast<std::size_t>(index)] = error;
    Progress->setValue(done_);
}

void TBatchDialog::Done() {
    // Each worker posted its RowDone calls before counting itself out, so those calls are queued
    // ahead of Done. These joins only wait for the threads to exit, and clearing the list makes
    // room for the next run.
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    // The run's flag tells a stop apart from a full run.
    const bool cancelled = *cancel_;
    QStringList text;
    const int failed = static_cast<int>(std::count_if(errors_.begin(), errors_.end(), [](const QString& e) { return !e.isEmpty(); }));
    text << (cancelled ? tr("Stopped: %1 of %2 rows done, %3 written to %4, %5 failed")
                             .arg(done_)
                             .arg(jobs_.size())
                             .arg(written_)
                             .arg(QDir::toNativeSeparators(folder_))
                             .arg(failed)
                       : tr("%1 rows: %2 written to %3, %4 failed")
                             .arg(jobs_.size())
                             .arg(written_)
                             .arg(QDir::toNativeSeparators(folder_))
                             .arg(failed));
    for (const QString& e : errors_)
        if (!e.isEmpty()) text << e;
    Summary->setPlainText(text.join(u'\n'));
    CancelButton->setEnabled(false);
    OpenButton->setEnabled(true);
    StartButton->setEnabled(true);
    // Finished reports the written and failed counts, and whether the run was stopped.
    emit Finished(written_, failed, cancelled);
}
