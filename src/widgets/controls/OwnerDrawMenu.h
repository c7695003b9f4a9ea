#pragma once

#include <QMenu>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace app {

// A popup menu that keeps one record per appended item: its label, the text after its first
// tab (kept, not shown), an optional picture and the caller's value. Choosing an item emits
// its command id.
class COwnerDrawMenu : public QMenu {
    Q_OBJECT
public:
    enum Flags : unsigned {
        MF_STRING = 0x0000,
        MF_GRAYED = 0x0001,
        MF_DISABLED = 0x0002,
        MF_CHECKED = 0x0008,
        MF_SEPARATOR = 0x0800,
    };
    static constexpr int kMaxLabel = 127;

    struct Item {
        QString szLabel;
        std::optional<QString> pszAccel;
        QPixmap pBitmap;
        std::intptr_t nValue = 0;
        int nCommand = 0;
        QAction* action = nullptr;
    };

    explicit COwnerDrawMenu(QWidget* parent = nullptr);
    ~COwnerDrawMenu() override;

    // Appends an item; `bitmap` may name a picture file or resource (empty for none).
    QAction* AppendItem(unsigned flags, int command, const QString& text,
                        const QString& bitmap = {}, std::intptr_t value = 0);

    const std::vector<std::unique_ptr<Item>>& Items() const { return itemList; }

signals:
    void command(int id);

private:
    std::vector<std::unique_ptr<Item>> itemList;
};

}  // namespace app
