/* Keeping the ten best descents (see kept_scores.h).
 *
 * Two games may end descents at the same moment: the table is read,
 * changed and rewritten only under an exclusive flock on the folder's
 * lock file, so neither overwrites the other's new entry.  A lock rather
 * than merging on write, because a merge must re-read what the other game
 * wrote between our read and our rename, and only a lock closes that gap.
 *
 * Files are opened with O_NOFOLLOW and judged by fstat before a byte is
 * read: a symlink, a directory or a FIFO in place of a kept file is set
 * aside, never followed, read or waited on.
 *
 * Each entry holds its recording's SHA-256 (nettle's), which tells any
 * two recordings apart.  The CRC-32 that format 1 tables hold does not:
 * each part of a recording ends with its own CRC-32, and the CRC-32 of
 * a whole that carries its parts' checksums depends on their lengths
 * alone.  A format 1 table is read as it is, and written as format 2 the
 * next time the game rewrites it. */
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nettle/sha2.h>

#include "platform/files/kept_memory.h"
#include "platform/files/kept_scores.h"
#include "platform/files/little_endian.h"
#include "platform/files/recording.h"
#include "platform/files/whole_file.h"
#include "platform/files/xdg_folder.h"
#include "platform/process/exit_hold.h"

namespace {

const unsigned char MAGIC[8] = {0x89, 'V', 'B', 'E', 'S', 'T', '\r', '\n'};
const size_t HEAD = 8 + 2 + 1;
/* An entry's bytes in format 1 (a CRC-32) and in format 2 (a SHA-256). */
size_t entry_size(int format)
{
   return 4 + 8 + 8 + 4 + (format == 1 ? 4 : KEPT_HASH_SIZE);
}
const char TABLE[] = "scores";
const char TABLE_TEMP[] = ".scores-";
const char RECORDING_TEMP[] = ".descent-";
const char MEMORY_TEMP[] = ".proven-";

/* The fuzz build takes any checksum, so that inputs reach the entries. */
#ifdef VORAGO_FUZZING
bool crc_differs(uint32_t, uint32_t) { return false; }
#else
bool crc_differs(uint32_t stored, uint32_t computed) { return stored != computed; }
#endif

std::string recording_name(uint64_t id)
{
   char name[40];
   snprintf(name, sizeof name, "descent-%016llx.vrec", (unsigned long long)id);
   return name;
}

/* A recording's file name as the game writes it: descent-<16 hex>.vrec. */
bool is_recording_name(const char *name)
{
   if (strlen(name) != 8 + 16 + 5 || strncmp(name, "descent-", 8) != 0 ||
       strcmp(name + 24, ".vrec") != 0)
      return false;
   for (int i = 8; i < 24; i++)
      if (!strchr("0123456789abcdef", name[i]))
         return false;
   return true;
}

/* A home that cannot be written is told once per run. */
bool told;

void cannot_keep(const std::string &what, const char *why)
{
   if (!told)
      fprintf(stderr, "vorago: %s: cannot keep the descent (%s)\n", what.c_str(), why);
   told = true;
}

/* Renames a file aside without replacing anything: its new path, or ""
 * with errno set. */
std::string rename_aside(const std::string &from)
{
   for (int n = 1; n < 1000; n++) {
      std::string to = from + ".set-aside-" + std::to_string(n);
      if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
         return to;
      if (errno != EEXIST)
         break;
   }
   return "";
}

/* Renames a bad file aside, and says so in one line, `more` added to it. */
void set_aside(const std::string &dir, const std::string &name, const char *why,
               const std::string &more = "")
{
   std::string from = dir + "/" + name;
   std::string to = rename_aside(from);
   if (!to.empty())
      fprintf(stderr, "vorago: %s: %s; set aside as %s%s\n", from.c_str(), why, to.c_str(),
              more.c_str());
   else
      fprintf(stderr, "vorago: %s: %s; cannot set it aside (%s)\n", from.c_str(), why,
              strerror(errno));
}

/* A table set aside takes the recordings beside it along: none of them is
 * named by a table any more.  Their count. */
int set_aside_recordings(const std::string &dir)
{
   DIR *d = opendir(dir.c_str());
   if (!d)
      return 0;
   std::vector<std::string> names;
   while (struct dirent *e = readdir(d))
      if (is_recording_name(e->d_name))
         names.push_back(e->d_name);
   closedir(d);
   int moved = 0;
   for (const std::string &name : names)
      moved += !rename_aside(dir + "/" + name).empty();
   return moved;
}

/* The table's line when it is set aside, with the recordings it took. */
void set_table_aside(const std::string &dir, const char *why)
{
   int n = set_aside_recordings(dir);
   set_aside(dir, TABLE, why, n == 0 ? "" : n == 1 ? " (with the one recording beside it)"
                                     : " (with the " + std::to_string(n) + " recordings beside it)");
}

/* What reading a kept file found. */
enum READ { READ_OK, READ_MISSING, READ_BAD, READ_FAILED };

/* Reads a regular file of at most `max` bytes, never following a symlink
 * nor waiting on a FIFO.  READ_BAD: not a regular file, or too large
 * (*why says which); READ_FAILED: the system refused (*why its words). */
READ read_file(const std::string &path, size_t max, std::vector<unsigned char> *bytes,
               const char **why)
{
   static char reason[120];
   bytes->clear();
   int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
   if (fd < 0) {
      if (errno == ENOENT)
         return READ_MISSING;
      if (errno == ELOOP) {
         *why = "a symbolic link, not followed";
         return READ_BAD;
      }
      snprintf(reason, sizeof reason, "cannot be read (%s)", strerror(errno));
      *why = reason;
      return READ_FAILED;
   }
   struct stat st;
   READ result = READ_OK;
   if (fstat(fd, &st) != 0) {
      snprintf(reason, sizeof reason, "cannot be read (%s)", strerror(errno));
      *why = reason;
      result = READ_FAILED;
   }
   else if (S_ISDIR(st.st_mode)) {
      *why = "a directory, not a file";
      result = READ_BAD;
   }
   else if (!S_ISREG(st.st_mode)) {
      *why = "not a regular file";
      result = READ_BAD;
   }
   else if ((unsigned long long)st.st_size > max) {
      *why = "larger than a kept file can be";
      result = READ_BAD;
   }
   else {
      bytes->resize((size_t)st.st_size + 1);
      size_t got = 0;
      while (got < bytes->size()) {
         ssize_t n = read(fd, bytes->data() + got, bytes->size() - got);
         if (n < 0 && errno == EINTR)
            continue;
         if (n <= 0) {
            if (n < 0) {
               snprintf(reason, sizeof reason, "cannot be read (%s)", strerror(errno));
               *why = reason;
               result = READ_FAILED;
            }
            break;
         }
         got += (size_t)n;
      }
      bytes->resize(got);
      if (result == READ_OK && got > max) {
         *why = "larger than a kept file can be";
         result = READ_BAD;
      }
   }
   close(fd);
   return result;
}

/* A kept recording must be the one the table names, and one this game
 * reads.  Its SHA-256 goes into *hash. */
const char *judge_recording(const std::vector<unsigned char> &bytes, const KEPT_ENTRY &e,
                            int format, unsigned char hash[KEPT_HASH_SIZE])
{
   static REC_READER reader;
   static char reason[200];
   FILE *f = fmemopen((void *)bytes.data(), bytes.empty() ? 1 : bytes.size(), "rb");
   if (!f)
      return "cannot be read (out of memory)";
   if (bytes.empty())
      fgetc(f);
   bool ok = rec_read_header(&reader, f);
   fclose(f);
   if (!ok) {
      snprintf(reason, sizeof reason, "%s", reader.error);
      return reason;
   }
   kept_hash(bytes.data(), bytes.size(), hash);
   bool differs = format == 1 ? crc_differs(e.crc, rec_crc32(0, bytes.data(), bytes.size()))
                              : memcmp(e.hash, hash, KEPT_HASH_SIZE) != 0;
   if (bytes.size() != e.size || differs)
      return "not the recording the table names";
   return nullptr;
}

/* What a proof found for one recording, by its SHA-256: NULL `why` when
 * it replays to its score (at `place`); else why not, and whether the
 * proof could not be made at all (`unproven`). */
struct VERDICT {
   unsigned char hash[KEPT_HASH_SIZE];
   uint32_t score;
   std::string why;
   bool proven, unproven;
   int place;
};

const VERDICT *verdict_for(const std::vector<VERDICT> &known, const KEPT_ENTRY &e)
{
   for (const VERDICT &v : known)
      if (v.score == e.score && memcmp(v.hash, e.hash, KEPT_HASH_SIZE) == 0)
         return &v;
   return nullptr;
}

/* The table in the folder, as far as it is good.  A bad table or recording
 * is set aside; an entry whose recording is gone is dropped, and so is one
 * that a proof in `known` found does not prove its score (it is the same
 * recording: its SHA-256 is the table's).  Each entry's recording is left
 * in (*recordings)[i] when asked for (empty when it cannot be read now,
 * after one line).  *dropped tells whether an entry was dropped.  False
 * when the table exists but cannot be read: it must then not be
 * rewritten. */
bool load(const std::string &dir, KEPT_TABLE *t, std::vector<std::vector<unsigned char>> *recordings,
          const std::vector<VERDICT> &known, bool *dropped)
{
   t->format = KEPT_FORMAT;
   t->count = 0;
   *dropped = false;
   if (recordings)
      recordings->clear();
   std::vector<unsigned char> bytes;
   const char *why = nullptr;
   std::string path = dir + "/" + TABLE;
   READ got = read_file(path, KEPT_TABLE_MAX, &bytes, &why);
   if (got == READ_FAILED) {
      fprintf(stderr, "vorago: %s: %s\n", path.c_str(), why);
      return false;
   }
   if (got == READ_BAD || (got == READ_OK && (why = kept_table_parse(bytes.data(), bytes.size(), t)))) {
      t->format = KEPT_FORMAT;
      t->count = 0;
      set_table_aside(dir, why);
      return true;
   }
   int kept = 0;
   for (int i = 0; i < t->count; i++) {
      KEPT_ENTRY e = t->entry[i];
      std::string name = recording_name(e.id);
      got = read_file(dir + "/" + name, KEPT_RECORDING_MAX, &bytes, &why);
      unsigned char hash[KEPT_HASH_SIZE];
      if (got == READ_OK && !(why = judge_recording(bytes, e, t->format, hash))) {
         memcpy(e.hash, hash, KEPT_HASH_SIZE);
         const VERDICT *v = verdict_for(known, e);
         why = v && !v->proven && !v->unproven ? v->why.c_str() : nullptr;
      }
      if (got == READ_MISSING)
         fprintf(stderr, "vorago: %s/%s: missing; score %u no longer kept\n", dir.c_str(),
                 name.c_str(), e.score);
      else if (got == READ_FAILED)
         fprintf(stderr, "vorago: %s/%s: %s\n", dir.c_str(), name.c_str(), why);
      else if (why)
         set_aside(dir, name, why);
      if (got == READ_FAILED || (got == READ_OK && !why)) {
         if (recordings) {
            recordings->emplace_back();
            if (got == READ_OK)
               recordings->back().swap(bytes);
         }
         t->entry[kept++] = e;
      }
      else
         *dropped = true;
   }
   t->count = kept;
   return true;
}

/* Takes the folder's lock, waiting as long as another game holds it: a
 * game holds it only while it reads or writes the table, never while it
 * replays a recording, and the kernel lets go of it when that game ends.
 * `waiting`, when given, is told once when the wait grows long.  The
 * descriptor, or -1 with *why set. */
int lock_dir(const std::string &dir, const char **why, void (*waiting)(const std::string &lock))
{
   static thread_local char reason[PATH_MAX + 120];
   std::string path = dir + "/lock";
   int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
   struct stat st;
   if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      snprintf(reason, sizeof reason, "%s: %s", path.c_str(),
               fd < 0 ? strerror(errno) : "not a regular file");
      *why = reason;
      if (fd >= 0)
         close(fd);
      return -1;
   }
   for (int tries = 0;; tries++) {
      if (flock(fd, LOCK_EX | LOCK_NB) == 0)
         return fd;
      if (errno != EWOULDBLOCK && errno != EINTR)
         break;
      if (tries == 200 && waiting)
         waiting(path);
      struct timespec pause = {0, 10000000};
      nanosleep(&pause, nullptr);
   }
   snprintf(reason, sizeof reason, "%s: %s", path.c_str(), strerror(errno));
   *why = reason;
   close(fd);
   return -1;
}

/* The table written whole in the current format: every entry's SHA-256
 * was taken when its recording was read.  False with errno. */
bool write_table(const std::string &dir, KEPT_TABLE *t)
{
   t->format = KEPT_FORMAT;
   unsigned char bytes[KEPT_TABLE_MAX];
   size_t n = kept_table_bytes(t, bytes);
   if (!write_whole(dir, TABLE_TEMP, TABLE, bytes, n))
      return false;
   sync_dir(dir);
   return true;
}

/* Under the lock: temporary files a killed game left (none is being
 * written), and recordings no table names (a game killed between the
 * rename of its recording and that of its table). */
void remove_leftovers(const std::string &dir, const KEPT_TABLE *t)
{
   DIR *d = opendir(dir.c_str());
   if (!d)
      return;
   while (struct dirent *e = readdir(d)) {
      bool named = false;
      if (is_recording_name(e->d_name))
         for (int i = 0; i < t->count && !named; i++)
            named = recording_name(t->entry[i].id) == e->d_name;
      else
         named = strncmp(e->d_name, TABLE_TEMP, strlen(TABLE_TEMP)) != 0 &&
                 strncmp(e->d_name, RECORDING_TEMP, strlen(RECORDING_TEMP)) != 0 &&
                 strncmp(e->d_name, MEMORY_TEMP, strlen(MEMORY_TEMP)) != 0;
      if (!named)
         unlinkat(dirfd(d), e->d_name, 0);
   }
   closedir(d);
}

/* Where a new `score` goes in the table: its rank from 0, or KEPT_MAX
 * when it does not rank. */
int rank_of(const KEPT_TABLE *t, uint32_t score)
{
   int at = 0;
   while (at < t->count && t->entry[at].score >= score)
      at++;
   return at;
}

uint64_t new_id(const std::string &dir, const KEPT_TABLE *t)
{
   struct timespec now;
   clock_gettime(CLOCK_REALTIME, &now);
   uint64_t id = (uint64_t)now.tv_sec * 1000000u + (uint64_t)now.tv_nsec / 1000u;
   for (;;) {
      bool used = faccessat(AT_FDCWD, (dir + "/" + recording_name(id)).c_str(), F_OK,
                            AT_SYMLINK_NOFOLLOW) == 0;
      for (int i = 0; i < t->count; i++)
         used = used || t->entry[i].id == id;
      if (!used)
         return id;
      id++;
   }
}

/* A descent offered: its score, when it ended, and the session's
 * recording cut after it (none when the table, looked at first, had no
 * place for it, or the cut failed). */
struct OFFER {
   int score;
   int64_t when;
   std::vector<unsigned char> recording;
   bool cut, cut_failed;
};

/* Under the lock: the table read, the descent put in its place, the
 * recording and then the table written.  False with *why set (*said when
 * its line was already printed); *rank the rank kept at, from 1, or 0. */
bool keep(const std::string &dir, const OFFER &o, const char **why, bool *said, int *rank)
{
   KEPT_TABLE t;
   bool dropped;
   *rank = 0;
   if (!load(dir, &t, nullptr, {}, &dropped)) {
      *why = "its table cannot be read";
      *said = true;
      return false;
   }
   remove_leftovers(dir, &t);
   int at = rank_of(&t, (uint32_t)o.score);
   /* The look before the lock found no place; an entry dropped since
    * makes one, rarely: the descent is not kept then. */
   if (at >= KEPT_MAX || (!o.cut && !o.cut_failed)) {
      /* An entry dropped is dropped from the file too. */
      if (dropped && !write_table(dir, &t)) {
         *why = strerror(errno);
         return false;
      }
      return true;
   }
   if (o.cut_failed) {
      *why = "the session's recording is not at hand";
      return false;
   }
   /* Only what the reader takes back is written. */
   if (o.recording.size() > KEPT_RECORDING_MAX) {
      *why = "the session's recording is longer than a kept one can be";
      return false;
   }
   KEPT_ENTRY e = {(uint32_t)o.score, o.when, new_id(dir, &t), (uint32_t)o.recording.size(), 0, {}};
   kept_hash(o.recording.data(), o.recording.size(), e.hash);
   std::string name = recording_name(e.id);
   if (!write_whole(dir, RECORDING_TEMP, name, o.recording.data(), o.recording.size())) {
      *why = strerror(errno);
      return false;
   }
   bool drops = t.count == KEPT_MAX;
   KEPT_ENTRY last = drops ? t.entry[KEPT_MAX - 1] : e;
   for (int i = std::min(t.count, KEPT_MAX - 1); i > at; i--)
      t.entry[i] = t.entry[i - 1];
   t.entry[at] = e;
   t.count = std::min(t.count + 1, KEPT_MAX);
   if (!write_table(dir, &t)) {
      *why = strerror(errno);
      unlink((dir + "/" + name).c_str());
      return false;
   }
   if (drops)
      unlink((dir + "/" + recording_name(last.id)).c_str());
   *rank = at + 1;
   return true;
}

/* Whether a descent of `score` may rank, by a look at the table without
 * the lock: a full table of better ones costs no cut of the recording.
 * Anything unsure says it may. */
bool may_rank(const std::string &dir, int score)
{
   std::vector<unsigned char> bytes;
   const char *why;
   KEPT_TABLE t;
   if (read_file(dir + "/" + TABLE, KEPT_TABLE_MAX, &bytes, &why) != READ_OK ||
       kept_table_parse(bytes.data(), bytes.size(), &t))
      return true;
   return rank_of(&t, (uint32_t)score) < KEPT_MAX;
}

/* The offer kept, on whichever thread: its rank from 1, 0 when it does
 * not rank, or -1 when it cannot be kept (*lost then says why, as a
 * phrase, after one line on stderr).  A state home that names no folder
 * at all (HOME unset, a path through a file) is keeping turned off: its
 * line, and 0. */
int keep_offer(const OFFER &o, std::string *lost)
{
   const char *why = nullptr;
   std::string dir = kept_dir(&why);
   if (dir.empty()) {
      cannot_keep("the kept scores", why);
      return 0;
   }
   if (!make_dir(dir)) {
      *lost = strerror(errno);
      cannot_keep(dir, lost->c_str());
      return errno == ENOTDIR ? 0 : -1;
   }
   int lock = lock_dir(dir, &why, nullptr);
   if (lock < 0) {
      cannot_keep(dir, why);
      *lost = why;
      return -1;
   }
   int rank = 0;
   bool said = false;
   if (!keep(dir, o, &why, &said, &rank)) {
      if (!said)
         cannot_keep(dir, why);
      *lost = why;
      rank = -1;
   }
   close(lock);
   return rank;
}

/* The offer as the game makes it: the recording cut now, on the caller's
 * thread, only when the descent may rank. */
OFFER make_offer(int score, int64_t when, bool (*cut)(std::vector<unsigned char> *))
{
   OFFER o = {score, when, {}, false, false};
   const char *why;
   std::string dir = kept_dir(&why);
   if (dir.empty() || may_rank(dir, score)) {
      o.cut = cut(&o.recording);
      o.cut_failed = !o.cut;
   }
   return o;
}

/* The keeper: one thread, started by the first offer made apart, keeps
 * the offers in the order they came, each waiting for the lock as long as
 * it takes, so that neither a slow disk nor another game's reading stalls
 * the loop.  The end of the process is held while one is to be kept. */
struct KEEPER {
   std::mutex lock;
   std::condition_variable work, done;
   std::deque<std::pair<int, OFFER>> queue;
   std::thread *thread;
   bool busy, stopping;
   int next_id, done_id, done_rank;
   std::string done_lost;
};
KEEPER keeper;
/* Why the last descent offered apart could not be kept (main thread). */
std::string lost_phrase;

void keeper_run(void)
{
   std::unique_lock<std::mutex> hold(keeper.lock);
   for (;;) {
      keeper.work.wait(hold, [] { return !keeper.queue.empty() || keeper.stopping; });
      if (keeper.queue.empty())
         return;
      std::pair<int, OFFER> job = std::move(keeper.queue.front());
      keeper.queue.pop_front();
      keeper.busy = true;
      hold.unlock();
      std::string lost;
      int rank = keep_offer(job.second, &lost);
      hold.lock();
      keeper.busy = false;
      keeper.done_id = job.first;
      keeper.done_rank = rank;
      keeper.done_lost = lost;
      if (keeper.queue.empty())
         exit_hold(false);
      keeper.done.notify_all();
   }
}

/* The proofs of one reading: those made or recalled so far, and the
 * memory of earlier readings. */
struct PROOFS {
   KEPT_CHECK check;
   std::vector<VERDICT> known;
   KEPT_MEMORY memory;
};

/* What --scores and --replay-best tell on a terminal while they prove. */
bool tell_progress(void)
{
   return isatty(STDOUT_FILENO) && isatty(STDERR_FILENO);
}

void said_waiting(const std::string &lock)
{
   fprintf(stderr, "vorago: %s: another game holds it; waiting for it\n", lock.c_str());
}

/* The memory of proofs, read at the start of a reading; written whole at
 * its end when it learned something (a folder it cannot write keeps its
 * old memory, and the next reading proves again). */
void read_memory(const std::string &dir, KEPT_MEMORY *m)
{
   std::vector<unsigned char> bytes;
   const char *why;
   m->proofs.clear();
   m->changed = false;
   if (read_file(dir + "/" + KEPT_MEMORY_NAME, KEPT_MEMORY_MAX, &bytes, &why) == READ_OK)
      kept_memory_parse(bytes.data(), bytes.size(), m);
}

void write_memory(const std::string &dir, KEPT_MEMORY *m, const KEPT_TABLE *t)
{
   kept_memory_keep_only(m, t);
   if (!m->changed)
      return;
   std::string text = kept_memory_text(m);
   write_whole(dir, MEMORY_TEMP, KEPT_MEMORY_NAME, (const unsigned char *)text.data(), text.size());
}

/* Outside the lock: every entry's recording that has no verdict yet is
 * proven, or recalled from the memory.  False when one was disproven. */
bool prove(const std::string &dir, const KEPT_TABLE *t,
           const std::vector<std::vector<unsigned char>> &recordings, PROOFS *p)
{
   std::vector<int> todo;
   for (int i = 0; i < t->count; i++) {
      const KEPT_ENTRY &e = t->entry[i];
      if (recordings[i].empty() || verdict_for(p->known, e))
         continue;
      VERDICT v = {{}, e.score, "", true, false, 0};
      memcpy(v.hash, e.hash, KEPT_HASH_SIZE);
      bool twice = false;      /* one recording kept twice is proven once */
      for (int k : todo)
         twice = twice || (t->entry[k].score == e.score &&
                           memcmp(t->entry[k].hash, e.hash, KEPT_HASH_SIZE) == 0);
      if (!p->check || kept_memory_recall(&p->memory, e.hash, e.score, &v.place))
         p->known.push_back(v);
      else if (!twice)
         todo.push_back(i);
   }
   bool all = true;
   for (size_t k = 0; k < todo.size(); k++) {
      const KEPT_ENTRY &e = t->entry[todo[k]];
      if (tell_progress())
         fprintf(stderr, "\rvorago: proving the kept descents: replaying %zu of %zu...", k + 1,
                 todo.size());
      VERDICT v = {{}, e.score, "", false, false, 0};
      memcpy(v.hash, e.hash, KEPT_HASH_SIZE);
      const char *why = p->check(recordings[todo[k]], e.score, &v.place, &v.unproven);
      v.proven = !why;
      v.why = why ? why : "";
      /* Remembered at once: a reading ended half-way keeps what it proved. */
      if (v.proven) {
         kept_memory_note(&p->memory, e.hash, e.score, v.place);
         write_memory(dir, &p->memory, t);
      }
      if (tell_progress() && k + 1 == todo.size())
         fprintf(stderr, " done\n");
      if (v.unproven)
         fprintf(stderr, "vorago: %s/%s: %s\n", dir.c_str(), recording_name(e.id).c_str(),
                 why);
      all = all && (v.proven || v.unproven);
      p->known.push_back(v);
   }
   return all;
}

/* Under the lock when it can be taken (a read-only folder is read all the
 * same): the table read, entries found bad dropped and the table
 * rewritten without them. */
bool read_locked(const std::string &dir, KEPT_TABLE *t,
                 std::vector<std::vector<unsigned char>> *recordings, const PROOFS &p)
{
   const char *why = nullptr;
   int lock = lock_dir(dir, &why, said_waiting);
   bool dropped;
   bool ok = load(dir, t, recordings, p.known, &dropped);
   if (ok && dropped && lock >= 0 && !write_table(dir, t))
      fprintf(stderr, "vorago: %s/%s: cannot rewrite it (%s)\n", dir.c_str(), TABLE,
              strerror(errno));
   if (lock >= 0)
      close(lock);
   return ok;
}

/* The table for the player (--scores, --replay-best, the scores screen):
 * read under the lock, each recording proven outside it, and the entries
 * disproven dropped under the lock again, each only where the table still
 * names the very recording that was proven (its SHA-256 checked again);
 * then read once more, as another game may have kept a descent meanwhile.
 * The recording at `rank` (from 1) is left in *wanted, proven, its place
 * in *place.  False after one line when there is no table to read. */
bool read_for_player(KEPT_CHECK check, KEPT_TABLE *t, std::string *dir,
                     std::vector<unsigned char> *wanted, int rank, int *place)
{
   const char *why = nullptr;
   *dir = kept_dir(&why);
   if (dir->empty()) {
      fprintf(stderr, "vorago: no kept scores: %s\n", why);
      return false;
   }
   PROOFS p = {check, {}, {}};
   read_memory(*dir, &p.memory);
   std::vector<std::vector<unsigned char>> recordings;
   for (;;) {
      if (!read_locked(*dir, t, &recordings, p))
         return false;
      if (prove(*dir, t, recordings, &p))
         break;
   }
   write_memory(*dir, &p.memory, t);
   if (rank >= 1 && rank <= t->count) {
      const VERDICT *v = verdict_for(p.known, t->entry[rank - 1]);
      if (v && v->proven) {
         wanted->swap(recordings[rank - 1]);
         *place = v->place;
      }
   }
   return true;
}

}  // namespace

const char *kept_table_parse(const unsigned char *p, size_t n, KEPT_TABLE *t)
{
   t->count = 0;
   if (n < 8 || memcmp(p, MAGIC, 8) != 0)
      return "not a table of kept scores";
   if (n < HEAD + 4)
      return "cut short";
   unsigned format = (unsigned)get_le(p + 8, 2);
   if (format > KEPT_FORMAT)
      return "made by a newer game";
   if (format == 0)
      return "inconsistent: format 0";
   t->format = (int)format;
   size_t count = p[10];
   if (count > KEPT_MAX)
      return "inconsistent: more than ten entries";
   size_t entry = entry_size(t->format);
   size_t size = HEAD + count * entry + 4;
   if (n < size)
      return "cut short";
   if (n > size)
      return "inconsistent: bytes after the table";
   if (crc_differs((uint32_t)get_le(p + size - 4, 4), rec_crc32(0, p, size - 4)))
      return "the checksum does not match";
   for (size_t i = 0; i < count; i++) {
      const unsigned char *q = p + HEAD + i * entry;
      KEPT_ENTRY e = {(uint32_t)get_le(q, 4), (int64_t)get_le(q + 4, 8), get_le(q + 12, 8),
                      (uint32_t)get_le(q + 20, 4), 0, {}};
      if (t->format == 1)
         e.crc = (uint32_t)get_le(q + 24, 4);
      else
         memcpy(e.hash, q + 24, KEPT_HASH_SIZE);
      if (e.score == 0 || e.score > 0x7fffffffu || e.when < 0 || e.size > KEPT_RECORDING_MAX)
         return "inconsistent: an entry out of range";
      for (size_t k = 0; k < i; k++)
         if (t->entry[k].id == e.id)
            return "inconsistent: two entries name one recording";
      if (i > 0 && (t->entry[i - 1].score < e.score ||
                    (t->entry[i - 1].score == e.score && t->entry[i - 1].when > e.when)))
         return "inconsistent: entries out of order";
      t->entry[i] = e;
      t->count = (int)i + 1;
   }
   return nullptr;
}

size_t kept_table_bytes(const KEPT_TABLE *t, unsigned char out[KEPT_TABLE_MAX])
{
   memcpy(out, MAGIC, 8);
   put_le(out + 8, (uint64_t)t->format, 2);
   out[10] = (unsigned char)t->count;
   unsigned char *q = out + HEAD;
   for (int i = 0; i < t->count; i++, q += entry_size(t->format)) {
      const KEPT_ENTRY &e = t->entry[i];
      put_le(q, e.score, 4);
      put_le(q + 4, (uint64_t)e.when, 8);
      put_le(q + 12, e.id, 8);
      put_le(q + 20, e.size, 4);
      if (t->format == 1)
         put_le(q + 24, e.crc, 4);
      else
         memcpy(q + 24, e.hash, KEPT_HASH_SIZE);
   }
   size_t n = (size_t)(q - out);
   put_le(q, rec_crc32(0, out, n), 4);
   return n + 4;
}

void kept_hash(const unsigned char *p, size_t n, unsigned char out[KEPT_HASH_SIZE])
{
   struct sha256_ctx ctx;
   sha256_init(&ctx);
   sha256_update(&ctx, n, p);
   sha256_digest(&ctx, KEPT_HASH_SIZE, out);
}

std::string kept_recording_name(const KEPT_ENTRY &e)
{
   return recording_name(e.id);
}

std::string kept_dir(const char **why)
{
   return xdg_folder(XDG_STATE, why);
}

void kept_scores_fresh_start(void)
{
   told = false;
}

int kept_scores_offer(int score, int64_t when, bool (*cut)(std::vector<unsigned char> *))
{
   if (score <= 0)
      return 0;
   std::string lost;
   return keep_offer(make_offer(score, when, cut), &lost);
}

int kept_scores_offer_apart(int score, int64_t when, bool (*cut)(std::vector<unsigned char> *))
{
   if (score <= 0)
      return 0;
   OFFER o = make_offer(score, when, cut);
   std::lock_guard<std::mutex> hold(keeper.lock);
   if (!keeper.thread) {
      /* Signals are the main thread's to take: the keeper blocks them all. */
      sigset_t all, before;
      sigfillset(&all);
      pthread_sigmask(SIG_BLOCK, &all, &before);
      keeper.thread = new std::thread(keeper_run);
      pthread_sigmask(SIG_SETMASK, &before, nullptr);
   }
   int id = ++keeper.next_id;
   exit_hold(true);
   keeper.queue.emplace_back(id, std::move(o));
   keeper.work.notify_one();
   return id;
}

bool kept_scores_offered(int id, int *rank)
{
   std::lock_guard<std::mutex> hold(keeper.lock);
   if (keeper.done_id < id)
      return false;
   *rank = keeper.done_id == id ? keeper.done_rank : 0;
   if (*rank < 0) {
      /* The caption's phrase: the reason, without the file it names. */
      size_t at = keeper.done_lost.rfind(": ");
      lost_phrase = at == std::string::npos ? keeper.done_lost : keeper.done_lost.substr(at + 2);
   }
   return true;
}

const char *kept_scores_lost(void)
{
   return lost_phrase.c_str();
}

void kept_scores_settle(void)
{
   std::unique_lock<std::mutex> hold(keeper.lock);
   if (!keeper.thread)
      return;
   keeper.stopping = true;
   keeper.work.notify_one();
   auto idle = [] { return keeper.queue.empty() && !keeper.busy; };
   if (!keeper.done.wait_for(hold, std::chrono::seconds(1), idle))
      fprintf(stderr, "vorago: waiting for another game to let go of the kept scores, "
                      "to keep the descent\n");
   hold.unlock();
   keeper.thread->join();
   hold.lock();
   delete keeper.thread;
   keeper.thread = nullptr;
   keeper.stopping = false;
}

bool kept_scores_read(KEPT_CHECK check, KEPT_TABLE *t, std::string *dir)
{
   std::vector<unsigned char> none;
   int place;
   return read_for_player(check, t, dir, &none, 0, &place);
}

int kept_scores_print(KEPT_CHECK check)
{
   KEPT_TABLE t;
   std::string dir;
   if (!kept_scores_read(check, &t, &dir))
      return 1;
   if (t.count == 0)
      printf("No descent kept yet (%s).\n", dir.c_str());
   else
      printf("rank  score  date                 recording\n");
   for (int i = 0; i < t.count; i++) {
      char date[40] = "?";
      time_t when = (time_t)t.entry[i].when;
      struct tm tm;
      if (localtime_r(&when, &tm))
         strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &tm);
      printf("%4d %6u  %-19s  %s/%s\n", i + 1, t.entry[i].score, date, dir.c_str(),
             recording_name(t.entry[i].id).c_str());
   }
   if (fflush(stdout) != 0 || ferror(stdout)) {
      fprintf(stderr, "vorago: cannot write the scores: %s\n", strerror(errno));
      return 1;
   }
   return 0;
}

/* Read quietly and without the lock: the table's own SHA-256 of each
 * recording is looked up, and whatever is amiss is left to the reading,
 * which says it once. */
bool kept_scores_recalled(void)
{
   const char *why = nullptr;
   std::string dir = kept_dir(&why);
   if (dir.empty())
      return true;
   std::vector<unsigned char> bytes;
   KEPT_TABLE t;
   if (read_file(dir + "/" + TABLE, KEPT_TABLE_MAX, &bytes, &why) != READ_OK ||
       kept_table_parse(bytes.data(), bytes.size(), &t))
      return true;
   KEPT_MEMORY memory;
   read_memory(dir, &memory);
   for (int i = 0; i < t.count; i++) {
      int place;
      if (t.format == 1 ||
          !kept_memory_recall(&memory, t.entry[i].hash, t.entry[i].score, &place))
         return false;
   }
   return true;
}

FILE *kept_recording_open(int rank, KEPT_CHECK check, std::string *name, KEPT_ENTRY *entry,
                          int *place)
{
   static std::vector<unsigned char> bytes;
   KEPT_TABLE t;
   std::string dir;
   bytes.clear();
   if (!read_for_player(check, &t, &dir, &bytes, rank, place))
      return nullptr;
   if (rank > t.count) {
      fprintf(stderr, "vorago: --replay-best %d: %d descent%s kept\n", rank, t.count,
              t.count == 1 ? " is" : "s are");
      return nullptr;
   }
   *name = dir + "/" + recording_name(t.entry[rank - 1].id);
   *entry = t.entry[rank - 1];
   /* A recording that cannot be read was named when the table was. */
   if (bytes.empty())
      return nullptr;
   return fmemopen(bytes.data(), bytes.size(), "rb");
}
