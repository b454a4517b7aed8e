// Seals from a table in the studio: open a CSV, see its first rows, pick
// the column for each field and a file-name pattern, then make one seal a
// row on every core, with progress, cancel and a summary of the rows that
// failed. Files are written whole or not at all, so a cancelled run leaves
// only finished seals.
#pragma once
#include <QDialog>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "seal/model/SealDesign.h"
#include "table/BatchPlan.h"
#include "table/TableRead.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

class TBatchDialog : public QDialog {
    Q_OBJECT
public:
    // base: the design every row starts from (the studio's current seal).
    TBatchDialog(QWidget* parent, const TSealDesign& base);
    ~TBatchDialog() override;

    // Reads the table and fills the preview and the column choices. False,
    // with the reason shown in the dialog, when it cannot be read.
    bool OpenTable(const QString& fileName);
    void Start();
    void Cancel();
    bool Running() const { return !workers_.empty(); }

    // Controls, for the tests.
    QLineEdit* TableFile;
    QPushButton* OpenButton;
    QComboBox* Encoding;  // detected, or one named
    QTableWidget* Preview;
    QComboBox *TitleColumn, *CodeColumn, *NameColumn, *LineColumn;
    QLineEdit* Pattern;
    QLabel* PatternResult;  // the names the first rows get
    QLineEdit* Folder;
    QPushButton* FolderButton;
    QComboBox* Format;
    QSpinBox* Dpi;
    QProgressBar* Progress;
    QPushButton *StartButton, *CancelButton, *CloseButton;
    QPlainTextEdit* Summary;

    // Seams for file choosers.
    std::function<QString()> AskTable, AskFolder;

signals:
    void Finished(int written, int failed, bool cancelled);

private:
    void UpdatePattern();
    table::TBatchPlan Plan() const;
    QString tableName_;
    void RowDone(int index, const QString& error);
    void Done();

    TSealDesign base_;
    table::TTable table_;
    std::vector<table::TRowJob> jobs_;
    std::vector<QString> errors_;
    std::vector<std::thread> workers_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::atomic<int> next_{0};
    int done_ = 0, written_ = 0;
    QString folder_;
};
