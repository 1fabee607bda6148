/*
 * Adapts the synchronous SSHConfigDocument and SSHConfigWriter operations to coroutine tasks, each
 * run as one job on executor_. Every job captures copies of the file system and checker pointers
 * and of its arguments, so it does not refer back to members while it runs. apply and
 * renameIdentityFileReferences load, change and write the document within one job, so no other job
 * can touch the file in between.
 */
#include "SSHConfigStorage.h"

#include "SSHConfigDocument.h"
#include "SSHConfigHostBlockChecker.h"
#include "SSHConfigWriter.h"
#include "common/FileSystem.h"

namespace velmora {

SSHConfigStorage::SSHConfigStorage(std::shared_ptr<const FileSystem> fileSystem,
                                   std::shared_ptr<const SSHConfigHostBlockChecking> checker)
    : files_(std::move(fileSystem))
    , checker_(checker ? std::move(checker) : std::make_shared<SSHConfigHostBlockChecker>())
{
}

SSHConfigStorage::SSHConfigStorage()
    : SSHConfigStorage(std::make_shared<FileSystem>())
{
}

QCoro::Task<QList<SSHConfigEntry>> SSHConfigStorage::loadEntries(QString directoryPath)
{
    return executor_.run([files = files_, directoryPath] {
        return SSHConfigDocument::load(*files, directoryPath).entries();
    });
}

QCoro::Task<void> SSHConfigStorage::apply(SSHConfigMutation mutation, QString directoryPath,
                                          SSHConfigHostPropertyIndentation propertyIndentation, int backupLimit)
{
    return executor_.run([files = files_, checker = checker_, mutation, directoryPath, propertyIndentation,
                          backupLimit] {
        // An exception from loading or from applyHostMutation leaves the job before write is
        // called.
        SSHConfigDocument document = SSHConfigDocument::loadOrCreateForMutation(*files, mutation, directoryPath);
        document.applyHostMutation(mutation, propertyIndentation, *checker);
        document.write(*files, propertyIndentation, backupLimit);
    });
}

QCoro::Task<void> SSHConfigStorage::renameIdentityFileReferences(QMap<QString, QString> renamedPaths,
                                                                 QString directoryPath,
                                                                 SSHConfigHostPropertyIndentation propertyIndentation,
                                                                 int backupLimit)
{
    return executor_.run([files = files_, renamedPaths, directoryPath, propertyIndentation, backupLimit] {
        // An empty map returns before the file is read, so nothing is written in that case.
        if (renamedPaths.isEmpty())
            return;
        // A workspace without a config is left without one; no file is created here.
        std::optional<SSHConfigDocument> document = SSHConfigDocument::loadIfPresent(*files, directoryPath);
        if (!document)
            return;
        document->renameIdentityFileReferences(renamedPaths);
        document->write(*files, propertyIndentation, backupLimit);
    });
}

QCoro::Task<void> SSHConfigStorage::createEmptyConfig(QString directoryPath)
{
    return executor_.run([files = files_, directoryPath] { SSHConfigWriter::createEmptyConfig(*files, directoryPath); });
}

} // namespace velmora
