/* The memory of proofs (see kept_memory.h).  A line:
 *
 *   <SHA-256, 64 hex> <score> <place> <game> <CRC-32 of what precedes, 8 hex>
 *
 * The game is named by its version and the GNU build id its linker put in
 * the program, so that a rebuilt game, whose replay may differ, proves
 * again; a program without one is named by its version alone. */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <elf.h>
#include <link.h>

#include "platform/files/kept_memory.h"
#include "platform/files/recording.h"

namespace {

/* The main program's build id, as hex, into `out`. */
int find_build_id(struct dl_phdr_info *info, size_t, void *out)
{
   for (int i = 0; i < info->dlpi_phnum; i++) {
      const ElfW(Phdr) &ph = info->dlpi_phdr[i];
      if (ph.p_type != PT_NOTE)
         continue;
      // p_vaddr is the address the program was linked at; dlpi_addr is how far the loader moved
      // it, so their sum is where the note lies in memory.
      const unsigned char *p = (const unsigned char *)(info->dlpi_addr + ph.p_vaddr);
      const unsigned char *end = p + ph.p_memsz;
      while (p + sizeof(ElfW(Nhdr)) <= end) {
         const ElfW(Nhdr) *note = (const ElfW(Nhdr) *)p;
         const unsigned char *name = p + sizeof *note;
         // Name and descriptor are each padded to 4 bytes: a length of 5 takes 8, a length of 4
         // stays 4.
         const unsigned char *desc = name + ((note->n_namesz + 3) & ~3u);
         if (desc + note->n_descsz > end)
            break;
         // The length of 4 counts the terminating NUL, which memcmp compares too.
         if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 &&
             memcmp(name, "GNU", 4) == 0) {
            std::string *hex = (std::string *)out;
            // At most 20 bytes are taken, which makes 40 hex digits.
            for (unsigned k = 0; k < note->n_descsz && k < 20; k++) {
               char two[3];
               snprintf(two, sizeof two, "%02x", desc[k]);
               *hex += two;
            }
            return 1;
         }
         p = desc + ((note->n_descsz + 3) & ~3u);
      }
   }
   return 1;      /* the first object is the program: no further */
}

std::string hex_of(const unsigned char *p, size_t n)
{
   std::string s;
   char two[3];
   for (size_t i = 0; i < n; i++) {
      snprintf(two, sizeof two, "%02x", p[i]);
      s += two;
   }
   return s;
}

bool hash_of(const char *hex, unsigned char out[KEPT_HASH_SIZE])
{
   if (strlen(hex) != 2 * KEPT_HASH_SIZE)
      return false;
   for (int i = 0; i < KEPT_HASH_SIZE; i++) {
      unsigned v;
      // %2x alone would also take a sign, leading blanks or capitals ("+5" reads as 5), so both
      // characters must be lower-case hex digits, the form hex_of writes.
      if (sscanf(hex + 2 * i, "%2x", &v) != 1 || !strchr("0123456789abcdef", hex[2 * i]) ||
          !strchr("0123456789abcdef", hex[2 * i + 1]))
         return false;
      out[i] = (unsigned char)v;
   }
   return true;
}

uint32_t seal(const std::string &body)
{
   return rec_crc32(0, (const unsigned char *)body.data(), body.size());
}

/* One line, without its newline: false when it is not a sound line of this game. */
bool parse_line(const std::string &line, KEPT_PROOF *p)
{
   size_t last = line.rfind(' ');
   // The checksum is what follows the last space, exactly 8 characters; the space itself is not
   // part of what is summed, here or in kept_memory_text.
   if (last == std::string::npos || line.size() - last - 1 != 8)
      return false;
   const char *crc_hex = line.c_str() + last + 1;
   if (strspn(crc_hex, "0123456789abcdef") != 8 ||
       strtoul(crc_hex, nullptr, 16) != seal(line.substr(0, last)))
      return false;
   char hex[2 * KEPT_HASH_SIZE + 2], game[128];
   unsigned long score;
   int place, used = 0;
   std::string body = line.substr(0, last);
   // %65s takes one character more than a hash has, so that an overlong one fails the length check
   // in hash_of instead of being cut to fit. %n gives where the scan stopped: anything left after
   // the game's name refuses the line.
   if (sscanf(body.c_str(), "%65s %lu %d %127s%n", hex, &score, &place, game, &used) != 4 ||
       (size_t)used != body.size())
      return false;
   // %lu accepts a minus sign and wraps, so "-1" becomes a huge number; the upper bound refuses it
   // and keeps the cast to 32 bits exact.
   if (strcmp(game, kept_memory_game()) != 0 || !hash_of(hex, p->hash) || score == 0 ||
       score > 0x7fffffffu || place < 1)
      return false;
   p->score = (uint32_t)score;
   p->place = place;
   return true;
}

}  // namespace

// Built at the first call and kept, so the pointer stays good for later callers. An empty id, when
// no build id was found, leaves the version alone, without the "+".
const char *kept_memory_game(void)
{
   static std::string game;
   if (game.empty()) {
      std::string id;
      dl_iterate_phdr(find_build_id, &id);
      game = std::string(VORAGO_VERSION) + (id.empty() ? "" : "+" + id);
   }
   return game.c_str();
}

// Replaces whatever m held. Lines that do not parse are skipped one by one, so a damaged line
// costs only its own proof, and `changed` stays false even when some were dropped.
void kept_memory_parse(const unsigned char *p, size_t n, KEPT_MEMORY *m)
{
   m->proofs.clear();
   m->changed = false;
   std::string text((const char *)p, n);
   size_t at = 0;
   while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos)
         break;      /* a line cut short */
      KEPT_PROOF proof;
      // Sound lines past this limit are read but not kept.
      if (parse_line(text.substr(at, end - at), &proof) && m->proofs.size() < 4 * KEPT_MAX)
         m->proofs.push_back(proof);
      at = end + 1;
   }
}

// Writes the form parse_line reads, with the running game's name on each line, since parsing let
// in no other game's proofs.
std::string kept_memory_text(const KEPT_MEMORY *m)
{
   std::string text;
   for (const KEPT_PROOF &p : m->proofs) {
      std::string body = hex_of(p.hash, KEPT_HASH_SIZE) + " " + std::to_string(p.score) + " " +
                         std::to_string(p.place) + " " + kept_memory_game();
      char crc[16];
      snprintf(crc, sizeof crc, " %08x\n", (unsigned)seal(body));
      text += body + crc;
   }
   return text;
}

// Hash and score must both match; on false, *place is left as it was.
bool kept_memory_recall(const KEPT_MEMORY *m, const unsigned char hash[KEPT_HASH_SIZE],
                        uint32_t score, int *place)
{
   for (const KEPT_PROOF &p : m->proofs)
      if (p.score == score && memcmp(p.hash, hash, KEPT_HASH_SIZE) == 0) {
         *place = p.place;
         return true;
      }
   return false;
}

void kept_memory_note(KEPT_MEMORY *m, const unsigned char hash[KEPT_HASH_SIZE], uint32_t score,
                      int place)
{
   int ignored;
   // A proof already known is not added twice, and its first place stands even if `place` differs
   // now.
   if (kept_memory_recall(m, hash, score, &ignored))
      return;
   KEPT_PROOF p;
   memcpy(p.hash, hash, KEPT_HASH_SIZE);
   p.score = score;
   p.place = place;
   m->proofs.push_back(p);
   m->changed = true;
}

// Only the hash is compared, so proofs of one hash with different scores all stay.
void kept_memory_keep_only(KEPT_MEMORY *m, const KEPT_TABLE *t)
{
   std::vector<KEPT_PROOF> kept;
   for (const KEPT_PROOF &p : m->proofs)
      for (int i = 0; i < t->count; i++)
         if (memcmp(p.hash, t->entry[i].hash, KEPT_HASH_SIZE) == 0) {
            kept.push_back(p);
            // One match is enough: going on would add the proof again if the table held the hash
            // twice.
            break;
         }
   // Proofs are only ever left out here, so an equal count means nothing changed. An earlier
   // unsaved change stays marked, and the sizes must be compared before the list is replaced.
   m->changed = m->changed || kept.size() != m->proofs.size();
   m->proofs = kept;
}
