// The dialog that asks for the masks to mark or unmark rows by ("*.png; wall*; maps\"), shown
// modally by the mark-by-mask and unmark-by-mask commands. It is created hidden at start-up and
// lives for the whole run; each showing offers the masks last confirmed in the run, selected,
// so that typing replaces them and Enter repeats them.
#pragma once

#include <optional>
#include <string>

#include "app/name_entry_dialog.h"

namespace texorel::app {

class TMarkMask : public NameEntryDialog {
    Q_OBJECT

  public:
    static constexpr int kClientWidth = 407;
    static constexpr int kClientHeight = 106;
    // The masks offered before any was confirmed: every object.
    static constexpr const char* kFirstMasks = "*.*";

    explicit TMarkMask(const texts::StringTable& texts, QWidget* parent = nullptr);

    // Shows the dialog modally, captioned for marking (mark true) or unmarking: the masks
    // confirmed, nothing when cancelled.
    std::optional<std::string> Ask(bool mark);
    // The masks the next showing offers.
    const std::string& lastMasks() const { return lastMasks_; }

  protected:
    void Button1Click() override;
    void ClearResult() override;
    void showEvent(QShowEvent* event) override;

  private:
    bool mark_ = true;
    std::string lastMasks_ = kFirstMasks;
    std::optional<std::string> result_;
};

}  // namespace texorel::app
