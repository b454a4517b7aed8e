/*
 * Builds three modal dialogs that the studio window runs with exec and then reads back. The export
 * dialog yields a file name, with the format's suffix added when it lacks one, and a DPI. The
 * calibration dialog turns a ruler measurement of a drawn bar into a new scale factor. The
 * placement dialog yields the seal's centre on the page in millimetres. All three take their Ok
 * and Cancel from OkCancel, and the export dialog's pixel-size line stays blank until SetCanvasMm
 * gives it a canvas.
 */
#include "ui/studio/StudioDialogs.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Ok and Cancel are wired to the dialog's accept and reject, and the box is parented to the
// dialog, which then owns it.
QDialogButtonBox* OkCancel(QDialog* d) {
    auto* b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    QObject::connect(b, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return b;
}
}  // namespace

// ---------------------------------------------------------------- export

TExportDialog::TExportDialog(QWidget* parent, TExportFormat format, const QString& fileName, int dpi)
    : QDialog(parent), format_(format) {
    setWindowTitle(tr("Export %1").arg(FormatSuffix(format).toUpper()));
    auto* form = new QFormLayout(this);
    auto* row = new QHBoxLayout;
    File = new QLineEdit(fileName, this);
    File->setMinimumWidth(320);
    BrowseButton = new QPushButton(tr("Browse…"), this);
    row->addWidget(File, 1);
    row->addWidget(BrowseButton);
    auto* fileLabel = new QLabel(tr("File"), this);
    fileLabel->setBuddy(File);
    form->addRow(fileLabel, row);
    // The spin box is made for every format so Dpi() always has a value to read; vector formats
    // only hide it.
    DpiBox = new QSpinBox(this);
    DpiBox->setRange(72, 2400);
    DpiBox->setSingleStep(50);
    DpiBox->setValue(dpi);
    DpiBox->setSuffix(tr(" DPI"));
    SizeLabel = new QLabel(this);
    if (IsRaster(format)) {
        auto* l = new QLabel(tr("Resolution"), this);
        l->setBuddy(DpiBox);
        form->addRow(l, DpiBox);
        form->addRow(QString(), SizeLabel);
    } else {
        DpiBox->hide();
        SizeLabel->hide();
    }
    auto* buttons = OkCancel(this);
    form->addRow(buttons);
    // Ok stays disabled while the name is blank or only spaces; it runs once here so the dialog
    // opens in the right state.
    const auto okEnabled = [this, buttons] {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!File->text().trimmed().isEmpty());
    };
    connect(File, &QLineEdit::textChanged, this, okEnabled);
    okEnabled();
    connect(BrowseButton, &QPushButton::clicked, this, [this] {
        // With no chooser set the button does nothing, and an empty answer (the chooser cancelled)
        // keeps the typed name.
        if (!Browse) return;
        const QString f = Browse(File->text());
        if (!f.isEmpty()) File->setText(f);
    });
    connect(DpiBox, &QSpinBox::valueChanged, this, [this] { UpdateSize(); });
}

QString TExportDialog::FileName() const {
    QString f = File->text().trimmed();
    // The format's own ending when the name has none of its own.
    if (!f.isEmpty() && QFileInfo(f).suffix().isEmpty()) f += u'.' + FormatSuffix(format_);
    return f;
}

int TExportDialog::Dpi() const { return DpiBox->value(); }

void TExportDialog::SetCanvasMm(QSizeF mm) {
    canvasMm_ = mm;
    UpdateSize();
}

void TExportDialog::UpdateSize() {
    // The canvas is empty until SetCanvasMm, and the label stays blank till then. Example: 600 DPI
    // is about 23.62 px/mm, so a 40 mm canvas shows as 945 pixels wide.
    if (canvasMm_.isEmpty()) return;
    const double px = Dpi() / 25.4;
    SizeLabel->setText(tr("%1 × %2 pixels").arg(std::lround(canvasMm_.width() * px)).arg(std::lround(canvasMm_.height() * px)));
}

// ---------------------------------------------------------------- calibration

namespace {
// Draws a bar of the given pixel length, 10 px in from the left, with a thin end mark at each end;
// the minimum width adds 20 px so neither end is clipped.
class TBar : public QWidget {
public:
    TBar(QWidget* parent, double lengthPx) : QWidget(parent), length_(lengthPx) {
        setMinimumSize(static_cast<int>(std::ceil(length_)) + 20, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double x0 = 10, y = 18;
        p.fillRect(QRectF(x0, y - 3, length_, 6), palette().color(QPalette::WindowText));
        p.fillRect(QRectF(x0, 4, 1.0, 28), palette().color(QPalette::WindowText));
        // The right mark starts one pixel before the end so its 1 px width ends exactly where the
        // bar does.
        p.fillRect(QRectF(x0 + length_ - 1, 4, 1.0, 28), palette().color(QPalette::WindowText));
    }

private:
    double length_;
};
}  // namespace

TCalibrationDialog::TCalibrationDialog(QWidget* parent, double pxPerMmUncalibrated, double factor)
    : QDialog(parent), pxPerMm_(pxPerMmUncalibrated), factor_(factor > 0 ? factor : 1) {
    setWindowTitle(tr("Calibrate True Size"));
    auto* v = new QVBoxLayout(this);
    auto* text = new QLabel(tr("Hold a ruler against the screen and measure the bar between its end marks. "
                               "It should be %1 mm long.").arg(BarMm), this);
    text->setWordWrap(true);
    v->addWidget(text);
    // The bar is drawn at the current calibration, so the measurement corrects the factor in use
    // rather than the raw screen scale.
    v->addWidget(new TBar(this, BarMm * pxPerMm_ * factor_));
    auto* form = new QFormLayout;
    Measured = new QDoubleSpinBox(this);
    // The range keeps the measured length above zero, so Factor never divides by zero.
    Measured->setRange(10, 200);
    Measured->setDecimals(1);
    Measured->setSingleStep(0.5);
    Measured->setSuffix(tr(" mm"));
    Measured->setValue(BarMm);
    auto* l = new QLabel(tr("Measured length"), this);
    l->setBuddy(Measured);
    form->addRow(l, Measured);
    v->addLayout(form);
    auto* buttons = OkCancel(this);
    Reset = buttons->addButton(QDialogButtonBox::Reset);
    // Reset accepts the dialog as well, with reset_ set so Factor gives 1 whatever was typed.
    connect(Reset, &QPushButton::clicked, this, [this] {
        reset_ = true;
        accept();
    });
    v->addWidget(buttons);
}

double TCalibrationDialog::Factor() const {
    if (reset_) return 1;
    // Example: factor 1 and a bar that measures 48 mm gives 50 / 48 ≈ 1.042, so the next bar is
    // drawn about 4% longer.
    return factor_ * BarMm / Measured->value();
}

// ---------------------------------------------------------------- place

TPlaceDialog::TPlaceDialog(QWidget* parent, QSizeF pageMm, QPointF centreMm) : QDialog(parent) {
    setWindowTitle(tr("Place the Seal"));
    auto* form = new QFormLayout(this);
    form->addRow(new QLabel(tr("Where the seal's centre goes, from the page's top-left corner."), this));
    X = new QDoubleSpinBox(this);
    Y = new QDoubleSpinBox(this);
    // The ranges are set before the values, so a remembered centre beyond a smaller page is
    // clamped onto its edge.
    X->setRange(0, pageMm.width());
    Y->setRange(0, pageMm.height());
    for (QDoubleSpinBox* s : {X, Y}) {
        s->setDecimals(1);
        s->setSingleStep(1);
        s->setSuffix(tr(" mm"));
    }
    X->setValue(centreMm.x());
    Y->setValue(centreMm.y());
    auto* lx = new QLabel(tr("From the left"), this);
    lx->setBuddy(X);
    auto* ly = new QLabel(tr("From the top"), this);
    ly->setBuddy(Y);
    form->addRow(lx, X);
    form->addRow(ly, Y);
    form->addRow(OkCancel(this));
}

QPointF TPlaceDialog::CentreMm() const { return {X->value(), Y->value()}; }
