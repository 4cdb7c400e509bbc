// The questions and the progress of the translation and of the direct MMP transfer, shown in the
// progress window and in the message boxes of a panel.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QMessageBox>
#include <QString>

#include "texts/string_table.h"
#include "translate/operation_host.h"

namespace texorel::panels {

class TProgressTranscoding;

// The message of a failed transfer, deletion or rename of objects, built from the string table:
// the object and, when one could be told, the reason.
QString EditProblemText(const texts::StringTable& table, const translate::EditProblem& problem);

class WindowsOperationHost final : public translate::EditHost {
  public:
    using Box = std::function<QMessageBox::StandardButton(
        const QString&, const QString&, QMessageBox::StandardButtons, QMessageBox::StandardButton)>;

    // `progress` may be null (a direct transfer shows no progress); `packing` picks the count
    // word of the progress window.
    WindowsOperationHost(const texts::StringTable& texts, TProgressTranscoding* progress,
                         bool packing, Box box);

    void Started(std::size_t total) override;
    void Advanced(std::size_t done, std::size_t total, std::size_t renamed) override;
    bool CancelRequested() override;
    translate::Answer Ask(const translate::Problem& problem) override;
    void Report(const translate::Problem& problem) override;
    bool ConfirmReplace(const std::string& path, bool image) override;
    void ReportEdit(const translate::EditProblem& problem) override;
    void SetAside(const std::vector<std::string>& sourceImages,
                  const std::string& destination) override;

  private:
    QString Text(int id) const;
    // A box of the run, asked with the progress window out of its way.
    QMessageBox::StandardButton ShowBox(const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton);
    // The message of a problem of the translation, built from the string table.
    QString ProblemText(const translate::Problem& problem) const;
    void ShowCounts(std::size_t done, std::size_t total, std::size_t renamed);

    const texts::StringTable& texts_;
    TProgressTranscoding* progress_;
    bool packing_;
    Box box_;
};

}  // namespace texorel::panels
