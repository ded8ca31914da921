#pragma once

#include <QString>
#include <utility>

// A new control with its objectName, the name by which the program and its tests know it.
template <typename Control, typename... Args>
Control* NamedControl(const QString& name, Args&&... args) {
    auto* control = new Control(std::forward<Args>(args)...);
    control->setObjectName(name);
    return control;
}
