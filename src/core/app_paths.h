#pragma once

#include <QString>

namespace peld {

// The folders the application keeps its files in. Every service takes its folders
// from here, so a test can point the whole application at a temporary folder.
class AppPaths {
public:
    // The user's standard folders, or all under $PELD_HOME when that is set.
    static AppPaths fromEnvironment();
    // Everything under one folder.
    static AppPaths under(const QString &root);

    const QString &documents() const { return documents_; }
    const QString &appSupport() const { return appSupport_; }
    const QString &cache() const { return cache_; }
    const QString &temp() const { return temp_; }

    // The settings store's file, in the application-support folder.
    QString settingsFile() const;
    // The file of the owner-only secret store used where no OS secret service answers.
    QString secretsFile() const;
    // The mark that an erase of everything has begun and not yet ended, in the
    // application-support folder.
    QString eraseMarkFile() const;

private:
    QString documents_;
    QString appSupport_;
    QString cache_;
    QString temp_;
};

} // namespace peld
