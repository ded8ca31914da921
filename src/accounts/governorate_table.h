#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <vector>

// One governorate: its name as stored in mohafaza, its label on the picker's map
// (position in twips from the map's top left corner, text colour) and its districts
// in the order the picker lists them. District names repeat across governorates, so
// a district is known only by the pair.
struct Governorate {
    QString caption;
    int left;
    int top;
    QColor color;
    QStringList districts;
};

// The 27 governorates, index i being the picker's label CMCH_i.
const std::vector<Governorate>& Governorates();
