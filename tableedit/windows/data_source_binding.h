#pragma once
// Which data source the table control shows: a named binding to one of the
// window's providers (the in-memory table, or a table file through the
// database provider). Setting the provider name connects at once; the empty
// text, an unknown name or a provider that cannot connect leaves the binding
// without a data source, and then every write to it changes nothing.
#include <QObject>
#include <QString>
#include <functional>
#include <map>

#include "platform/grid/data_source.h"

namespace tableedit {

class DataSourceBinding : public QObject {
    Q_OBJECT
public:
    // A provider connects and gives its data source, or null when it cannot.
    using Connector = std::function<platform::grid::DataSource*()>;

    explicit DataSourceBinding(QObject* parent = nullptr) : QObject(parent) {}

    void add_provider(const QString& name, Connector connect) { providers_[name] = std::move(connect); }
    const QString& provider_name() const { return provider_name_; }
    platform::grid::DataSource* source() const { return source_; }
    // Whether a data source is bound now.
    bool set_provider_name(const QString& name);

signals:
    void source_changed(platform::grid::DataSource* source);

private:
    std::map<QString, Connector> providers_;
    QString provider_name_;
    platform::grid::DataSource* source_ = nullptr;
};

}  // namespace tableedit
