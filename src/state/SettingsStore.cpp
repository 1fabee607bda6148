/*
 * Backs JsonSettingsStore with a QSettings format that keeps the whole file as one JSON object:
 * QSettings calls readJson to fill its key map from the file and writeJson to write the map back,
 * and every setValue syncs at once so each write reaches the file.
 */
#include "SettingsStore.h"

#include <QIODevice>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>

namespace velmora {

namespace {

bool readJson(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray contents = device.readAll();
    // A blank file reads as no settings rather than a format error, so an empty file starts with
    // nothing stored.
    if (contents.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(contents, &error);
    // Invalid JSON or a top-level array fails the read, which QSettings reports as a format error.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), it.value().toVariant());
    return true;
}

bool writeJson(QIODevice &device, const QSettings::SettingsMap &map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    const QByteArray contents = QJsonDocument(object).toJson(QJsonDocument::Indented);
    return device.write(contents) == contents.size();
}

QSettings::Format jsonFormat()
{
    // A function-local static registers the format once per process; later calls reuse the same
    // handle.
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

} // namespace

JsonSettingsStore::JsonSettingsStore(const QString &filePath)
    : settings_(std::make_unique<QSettings>(filePath, jsonFormat()))
{
}

JsonSettingsStore::~JsonSettingsStore() = default;

QString JsonSettingsStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/velmora/settings.json");
}

QVariant JsonSettingsStore::value(const QString &key) const { return settings_->value(key); }

void JsonSettingsStore::setValue(const QString &key, const QVariant &value)
{
    settings_->setValue(key, value);
    settings_->sync();
}

} // namespace velmora
