#pragma once

#include <QLabel>

namespace peld {

// A label holding links (rich text of our own) that the keyboard reaches: Tab and
// Shift+Tab move through its links one by one in either direction, then on to the next
// control, never stopping inside it. Enter opens the link that has the focus.
class LinkLabel : public QLabel {
    Q_OBJECT

public:
    explicit LinkLabel(const QString &html, QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    int linkCount() const;

    int link_ = 0; // the link with the keyboard focus
};

} // namespace peld
