/*
 * Loads the built-in make table once, on first use, from the JSON resource compiled into the
 * application, and serves it for the rest of the run. lists() parses it into one entry per type,
 * and makesOf looks a type up in it by exact name.
 */
#include "records/vehicle_make_table.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Registers the resource once through a function-local static, before any ":/" path is opened;
// Q_INIT_RESOURCE cannot be used inside a namespace, so this stays outside peld.
static void initMakeResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(vehicle_makes);
        return true;
    }();
    Q_UNUSED(done);
}

namespace peld {

const QList<VehicleMakeTable::TypeMakes> &VehicleMakeTable::lists()
{
    static const QList<TypeMakes> table = [] {
        initMakeResources();
        QFile file(QStringLiteral(":/records/vehicle_makes.json"));
        QList<TypeMakes> read;
        // A missing resource ends the program; JSON that does not parse to an array gives an empty
        // table instead.
        if (!file.open(QIODevice::ReadOnly))
            qFatal("The built-in make table is missing from the build.");
        const QJsonArray types = QJsonDocument::fromJson(file.readAll()).array();
        for (const QJsonValue &type : types) {
            TypeMakes list{type[QLatin1String("type")].toString(), {}};
            for (const QJsonValue &make : type[QLatin1String("makes")].toArray())
                list.makes.append(make.toString());
            read.append(std::move(list));
        }
        return read;
    }();
    return table;
}

const QStringList &VehicleMakeTable::makesOf(const QString &builtInType)
{
    // A static empty list lets an unknown type still get a reference.
    static const QStringList none;
    for (const TypeMakes &list : lists()) {
        if (list.type == builtInType)
            return list.makes;
    }
    return none;
}

} // namespace peld
