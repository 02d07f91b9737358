#pragma once
// The preferences dialog: where snapshots go and in which image format.
// Frameless, 680 x 250, with its own title strip that the left mouse button
// drags. The folder is stored in OutputPath.txt when OK is pressed; the
// format only lives in the main window, which copies it back afterwards.
//
// The caller: construct, SetFormatIndex, BuildContents, exec, then read
// Result() (0: accepted), FormatIndex() and FormatName().

#include <QDialog>
#include <QFileDialog>
#include <QPoint>
#include <QString>

class QComboBox;
class QLineEdit;

class CProcessUI : public QDialog
{
    Q_OBJECT

public:
    explicit CProcessUI(QWidget *parent = nullptr);
    ~CProcessUI() override;

    // Fills the dialog; the folder field shows OutputPath.txt's folder (or
    // the default) from this application-data folder.
    void BuildContents(const QString &applicationDataFolder);

    int Result() const { return m_nResult; }
    void SetFormatIndex(int index) { m_nFormatIndex = index; }
    int FormatIndex() const { return m_nFormatIndex; }
    // "JPEG", "PNG" or "BMP": the format box's current text.
    QString FormatName() const;
    QString Folder() const { return m_strFolder; }
    // Extra options for the folder chooser (tests ask for Qt's own dialog).
    void SetFileDialogOptions(QFileDialog::Options options) { m_fileDialogOptions = options; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

public slots:
    void btnCloseSlot();
    void btnOpenFolder();
    void btnOK();
    void btnChoosePath();
    void btnMinSlot();

private:
    int m_nResult = 1;
    QString m_strFolder;
    QPoint m_dragOffset;
    QComboBox *m_pFormatBox = nullptr;
    int m_nFormatIndex = 0;
    QLineEdit *m_pFolderEdit = nullptr;
    QString m_strAppDataPath;
    QFileDialog::Options m_fileDialogOptions;
};
