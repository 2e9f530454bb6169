// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/downloadQueue.h"

#include "engine/queueFile.h"
#include "format/programLayout.h"
#include "format/serverLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalBlocker>

// Takes packages through download and install, one of each at a time, and keeps those not ended in
// a state file for a later run. The ids in downloading and installing mark the two slots as taken;
// jobFetched() frees the first, finish() whichever its entry holds, and both then try to start
// what comes next. Entries read from the file wait until resume() releases their server's. Job
// signals carry an id, not an entry, because entries may move or go while a job runs.
DownloadQueue::DownloadQueue(const Settings& with, InstalledPackages& installed,
                             const QString& progDir, QObject* parent)
    : QObject(parent), settings(with), installedPackages(installed),
      file(progDir.isEmpty() ? QString() : ProgramLayout::queueState(progDir))
{
    if (file.isEmpty())
        return;
    bool dropped = false;
    for (const KeptPackage& kept : QueueFile::read(file, ProgramLayout::cacheRoot(progDir))) {
        if (kept.state == State::Installing && isRecorded(kept.package)) {
            // The next install's start removes its file, as after any install.
            lastEndedFile = packageFile(kept.package.facts);
            dropped = true;
            continue;
        }
        // Ids begin at 1, which leaves 0 to mean "none" in downloading and installing.
        Entry entry{++lastId, kept.package};
        // An install whose end no run saw may have done half its work, or
        // all: only the user may have it run again.
        if (kept.state == State::Installing)
            entry.state = State::Interrupted;
        else
            entry.held = true;
        // Tells startNextDownload() that a package file may be on hand, and lets save() write back
        // the same state while the entry waits.
        entry.kept = kept.state;
        list.append(entry);
    }
    if (dropped)
        save();
}

// find() looks up by server and directory alone, where another version may be recorded; the
// version and both hashes must match before an install counts as done.
bool DownloadQueue::isRecorded(const QueuedPackage& package) const
{
    const InstalledPackage& queued = package.record;
    const std::optional<InstalledPackage> recorded =
        installedPackages.find(queued.server, ServerLayout::packageDir(queued.folder, queued.name));
    return recorded && recorded->version == queued.version && recorded->sha256 == queued.sha256 &&
           recorded->sumHash == queued.sumHash;
}

DownloadQueue::~DownloadQueue()
{
    halt();
}

// Interrupted is not an end: such an entry stays in the state file, and holdsFile() still protects
// its package file.
bool DownloadQueue::hasEnded(State state)
{
    return state == State::Installed || state == State::Failed || state == State::Cancelled;
}

QString DownloadQueue::stateName(State state)
{
    switch (state) {
    case State::Waiting:
        return QStringLiteral("waiting");
    case State::Downloading:
        return QStringLiteral("downloading");
    case State::Fetched:
        return QStringLiteral("fetched");
    case State::Installing:
        return QStringLiteral("installing");
    case State::Interrupted:
        return QStringLiteral("interrupted");
    case State::Installed:
        return QStringLiteral("installed");
    case State::Failed:
        return QStringLiteral("failed");
    case State::Cancelled:
        break;
    }
    return QStringLiteral("cancelled");
}

// The pointer holds only until list changes, so it must not be kept across anything that adds or
// removes entries.
DownloadQueue::Entry* DownloadQueue::find(int id)
{
    for (Entry& entry : list)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

const DownloadQueue::Entry* DownloadQueue::entry(int id) const
{
    // The cast is for sharing the search; find() itself changes nothing.
    return const_cast<DownloadQueue*>(this)->find(id);
}

bool DownloadQueue::isActive() const
{
    return std::any_of(list.cbegin(), list.cend(), [](const Entry& entry) {
        return !hasEnded(entry.state) && entry.state != State::Interrupted && !entry.held;
    });
}

bool DownloadQueue::goesOnNextStart() const
{
    return std::any_of(list.cbegin(), list.cend(), [](const Entry& entry) {
        return !entry.held && (entry.state == State::Waiting || entry.state == State::Downloading ||
                               entry.state == State::Fetched);
    });
}

bool DownloadQueue::holdsFile(const QString& path) const
{
    // Paths as the cache's walk and the server's layout spell them ("cache//game/...").
    const QString clean = QDir::cleanPath(path);
    // An entry whose file is "cache/game/a" answers for "cache/game/a.part" too, so a part that
    // can be continued is not taken for a leftover.
    return std::any_of(list.cbegin(), list.cend(), [&clean](const Entry& entry) {
        const QString own = QDir::cleanPath(packageFile(entry.package.facts));
        return !hasEnded(entry.state) && (clean == own || clean == own + QStringLiteral(".part"));
    });
}

int DownloadQueue::append(const QueuedPackage& package)
{
    list.append({++lastId, package});
    save();
    // Copied before the signal: a slot that appends another package would move lastId on.
    const int id = lastId;
    emit changed(id);
    startNextDownload();
    return id;
}

void DownloadQueue::resume(const QString& server)
{
    bool resumed = false;
    for (Entry& entry : list) {
        if (entry.held && entry.package.record.server == server) {
            entry.held = false;
            resumed = true;
        }
    }
    // Called once after the loop, so all of the server's entries are free and the first in the
    // list goes first. It does nothing while another package downloads.
    if (resumed)
        startNextDownload();
}

bool DownloadQueue::mayCancel(int id) const
{
    const Entry* found = entry(id);
    return found && (found->state == State::Waiting || found->state == State::Downloading ||
                     found->state == State::Fetched || found->state == State::Interrupted);
}

bool DownloadQueue::mayInstallAgain(int id) const
{
    const Entry* found = entry(id);
    return found && found->state == State::Interrupted;
}

void DownloadQueue::installAgain(int id)
{
    Entry* entry = find(id);
    if (!entry || entry->state != State::Interrupted)
        return;
    // kept is still Installing from the constructor. startNextDownload() therefore tries the file
    // on hand first, and a save() before then writes Installing, which a new start reads as
    // interrupted again.
    entry->state = State::Waiting;
    emit changed(id);
    startNextDownload();
}

void DownloadQueue::cancel(int id)
{
    Entry* entry = find(id);
    if (!entry)
        return;
    switch (entry->state) {
    case State::Waiting:
        finish(*entry, State::Cancelled);
        break;
    case State::Downloading:
        // Its end comes from the fetch, once the fetch command has stopped.
        jobs.value(id)->cancel();
        break;
    case State::Fetched:
    case State::Interrupted:
        // finish() removes no package file, and jobFinished(), which cleans up after other ends,
        // is not called on this path.
        QFile::remove(packageFile(entry->package.facts));
        finish(*entry, State::Cancelled);
        break;
    case State::Installing:
    case State::Installed:
    case State::Failed:
    case State::Cancelled:
        break;
    }
}

void DownloadQueue::remove(int id)
{
    // The check for an end leaves a running entry in place; its job would otherwise go on with
    // nobody to report to.
    list.removeIf([id](const Entry& entry) { return entry.id == id && hasEnded(entry.state); });
}

void DownloadQueue::markEndedSeen()
{
    for (Entry& entry : list)
        entry.seen = entry.seen || hasEnded(entry.state);
}

void DownloadQueue::forgetSeen()
{
    list.removeIf([](const Entry& entry) { return entry.seen; });
}

void DownloadQueue::halt()
{
    // Set first, because an install that ends during the wait below runs through finish(), which
    // would start the next package.
    halted = true;
    // Quitting: the screens are going, and learn nothing more.
    const QSignalBlocker quiet(this);
    // With installing at 0 the lookup gives null and nothing is waited for.
    if (PackageJob* job = jobs.value(installing))
        job->waitForInstall();
    // Comes after the wait, when finish() may have taken the installing job out of jobs. A second
    // halt(), as from the destructor, finds jobs empty and has nothing to stop.
    qDeleteAll(jobs);
    jobs.clear();
    downloading = 0;
    installing = 0;
}

void DownloadQueue::startNextDownload()
{
    if (downloading || halted)
        return;
    // List order is queue order, so the first match is the oldest entry free to start.
    const auto next = std::find_if(list.begin(), list.end(), [](const Entry& entry) {
        return entry.state == State::Waiting && !entry.held;
    });
    if (next == list.end())
        return;
    const int id = next->id;
    PackageFacts facts = next->package.facts;
    // previousPackage is given relative to the cache root: with root "cache/" and last file
    // "cache/game/a" it is "game/a". A file under another root is not passed on.
    if (lastEndedFile.startsWith(facts.cacheRoot))
        facts.previousPackage = lastEndedFile.mid(facts.cacheRoot.size());
    auto* job = new PackageJob(settings, facts, this);
    job->setFreeSpace(space);
    jobs.insert(id, job);
    connect(job, &PackageJob::progress, this, [this, id](qint64 received, qint64 total) {
        // Looked up anew at each signal, as the entry may have moved in the list since the job
        // began.
        if (Entry* entry = find(id)) {
            entry->received = received;
            entry->total = total;
            emit changed(id);
        }
    });
    connect(job, &PackageJob::fetched, this, [this, id] { jobFetched(id); });
    connect(job, &PackageJob::finished, this,
            [this, id](const PackageOutcome& outcome) { jobFinished(id, outcome); });
    // On a signed server a file in the cache with the size and hash its page
    // gives is that package, kept from a visit before: not fetched again.
    const bool fileKept = next->kept != State::Waiting || facts.signedFile.has_value();
    // Good for one try: if the file fails the check, the package is downloaded, and save() should
    // from then on write Waiting.
    next->kept = State::Waiting;
    if (fileKept && job->keptFileMatches()) {
        // The job is already in jobs, where startNextInstall() will look for it. jobFetched() also
        // calls startNextDownload(), so there is nothing left to do here.
        jobFetched(id);
        return;
    }
    // Set before the signal, so that a slot which appends a package finds the slot taken and does
    // not start a second download.
    downloading = id;
    next->state = State::Downloading;
    // The signed size is preferred, then the size in the facts; -1 stands for unknown until
    // progress tells more.
    next->total = facts.signedFile ? facts.signedFile->size : facts.bytes.value_or(-1);
    emit changed(id);
    job->start();
}

void DownloadQueue::jobFetched(int id)
{
    // The download slot is free now, but the job stays in jobs because its install() is still to
    // come.
    downloading = 0;
    if (Entry* entry = find(id)) {
        // The last progress was looked at before the file's end came.
        if (const PackageJob* job = jobs.value(id)) {
            entry->received = QFileInfo(job->file()).size();
            entry->total = entry->received;
        }
        entry->state = State::Fetched;
        save();
        emit changed(id);
    }
    startNextInstall();
    startNextDownload();
}

void DownloadQueue::startNextInstall()
{
    if (installing || halted)
        return;
    // The first fetched entry in the list is taken, whichever download finished first.
    const auto next = std::find_if(
        list.begin(), list.end(), [](const Entry& entry) { return entry.state == State::Fetched; });
    if (next == list.end())
        return;
    installing = next->id;
    next->state = State::Installing;
    // Written before the installer starts: if this run dies midway, the next one reads Installing
    // and asks the user, instead of installing again by itself.
    save();
    emit changed(next->id);
    jobs.value(next->id)->install();
}

void DownloadQueue::jobFinished(int id, const PackageOutcome& outcome)
{
    Entry* entry = find(id);
    if (!entry)
        return;
    entry->outcome = outcome;
    // Both are checked, since fetched tells of a cancel only when the fetch is the step that
    // failed.
    const bool cancelled =
        outcome.step == PackageOutcome::FetchFailed && outcome.fetched == FetchOutcome::Cancelled;
    if (outcome.step == PackageOutcome::Installed) {
        InstalledPackage record = entry->package.record;
        record.installed = QDateTime::currentDateTimeUtc();
        // Kept as handed to the installer: the cache is another server's, or trimmed, by Remove.
        record.file = packageFile(entry->package.facts);
        // Recorded before finish() drops the entry from the state file. A run that dies between
        // the two leaves both, and the next start sees by isRecorded() that the install was done.
        installedPackages.record(record);
    }
    // A phone has a few MB free: the cache keeps the package of the last install alone.
    if (outcome.step != PackageOutcome::NoSpace) {
        const QString own = packageFile(entry->package.facts);
        // Spares the file when this entry used the same one, as after a repeated install, or when
        // another entry that has not ended still needs it.
        if (!lastEndedFile.isEmpty() && lastEndedFile != own && !holdsFile(lastEndedFile))
            QFile::remove(lastEndedFile);
        lastEndedFile = own;
    }
    finish(*entry, outcome.step == PackageOutcome::Installed ? State::Installed
                   : cancelled                               ? State::Cancelled
                                                             : State::Failed);
}

void DownloadQueue::finish(Entry& entry, State state)
{
    // Copied because a slot of the signals below may remove the entry, after which the reference
    // is no longer valid.
    const int id = entry.id;
    entry.state = state;
    // Cancelled before its fetch ran or after it ended: told as a cancelled fetch is.
    if (state == State::Cancelled)
        entry.outcome = {PackageOutcome::FetchFailed, FetchOutcome::Cancelled};
    // finish() may be running inside a signal of this very job, so the job is deleted later, from
    // the event loop.
    if (PackageJob* job = jobs.take(id))
        job->deleteLater();
    // A waiting entry holds neither slot and a fetched one has given its download slot back, so
    // each is cleared only when it is this entry's.
    if (downloading == id)
        downloading = 0;
    if (installing == id)
        installing = 0;
    // Saved before the signals, so that slots find the state file already without this entry.
    save();
    emit changed(id);
    emit ended(id);
    // Both are tried, as the end may have freed either slot.
    startNextInstall();
    startNextDownload();
}

void DownloadQueue::save()
{
    if (file.isEmpty())
        return;
    QList<KeptPackage> kept;
    for (const Entry& entry : std::as_const(list)) {
        if (hasEnded(entry.state))
            continue;
        // A cut download starts again; a held entry keeps how far it had
        // got, an interrupted one stays so until the user acts.
        const State state = entry.state == State::Downloading   ? State::Waiting
                            : entry.state == State::Waiting     ? entry.kept
                            : entry.state == State::Interrupted ? State::Installing
                                                                : entry.state;
        // An entry read as Fetched and still held is Waiting with kept Fetched, so it is written
        // as Fetched again. Once startNextDownload() has reset kept, the same entry would be
        // written as Waiting.
        kept.append({entry.package, state});
    }
    // An empty queue leaves no file behind.
    if (kept.isEmpty()) {
        if (QFile::exists(file) && !QFile::remove(file))
            qWarning("%s: cannot remove it", qUtf8Printable(file));
        return;
    }
    QueueFile::write(file, kept);
}
