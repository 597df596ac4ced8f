#pragma once

#include <QWidget>

#include <vector>

namespace moorline::test {

// The widgets of a class under a widget, in creation order. The suite's widget classes carry no
// meta-object of their own, so the lookup goes by the C++ type.
template <typename T> std::vector<T*> widgetsOf(const QWidget& parent) {
    std::vector<T*> found;
    for (QWidget* child : parent.findChildren<QWidget*>())
        if (auto* widget = dynamic_cast<T*>(child))
            found.push_back(widget);
    return found;
}

} // namespace moorline::test
