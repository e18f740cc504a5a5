#pragma once
// What the program's reads met, source by source and kind by kind, and the texts that
// tell the user: the lines of the connection list (the same lines `skyticker-cli check`
// prints), the panel's status tooltip and the status part of the tray tip.  The shell
// records each completed read here; nothing in this file touches the network.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Endpoints;

enum class SourceKind { Observation, Guidance, Time, Radar };
inline constexpr size_t kSourceKindCount = 4;

// One completed read of one source.
struct ReadOutcome {
  std::string key;      // endpoint key: "observation_file", "guidance", "radar0", "time1" ...
  std::string url;      // what was read
  bool ok = false;      // it delivered what the program looks for
  int64_t bytes = -1;   // reply size; -1 when the read itself failed (no reply)
  int64_t ms = 0;       // how long the read took
  std::string found;    // ok: what it delivered, in words (the report, "bulletin for KBIS" ...)
  std::string failure;  // not ok: why, in words
  std::string at;       // UTC time of the completion, "HH:MM"
  int64_t atUtc = 0;    // the same moment in seconds since 1970; 0 when unknown
};

// The reader's error text in short words: "host not found", "connection refused",
// "no answer within 60 s", "HTTP status 404" ...
std::string ReadFailureWords(std::string_view error);

// The host of a URL ("tgftp.nws.noaa.gov" of "https://tgftp.nws.noaa.gov/data/..."),
// or the URL itself when it has none.
std::string UrlHost(std::string_view url);

// "KEY URL ok N bytes M ms: FOUND" or "KEY URL failed: WORDS".
std::string CheckLine(const ReadOutcome& outcome);

// The endpoint key a read of this kind and URL came from: the key whose template,
// filled for the identifier, gives the URL; the kind's general name when none does.
// A time read's URL is "daytime://host:port/".
std::string SourceKeyFor(SourceKind kind, std::string_view url, std::string_view id,
                         const Endpoints& endpoints);

// The kind of a read by its tag: "obs"/"gfs" as the downloader makes them, "tim" for
// the clock, "Radar" for the radar picture; nullopt for any other tag.
std::optional<SourceKind> SourceKindOfTag(std::string_view tag);

// One completed read as the reader reports it.
struct CompletedRead {
  SourceKind kind = SourceKind::Observation;
  std::string key, url, tag;
  bool readOk = false;        // the read itself succeeded
  std::string error;          // the reader's words when it did not
  int64_t size = 0;           // bytes received
  int64_t ms = 0;
  std::string_view reply;     // the reply bytes of a text read
  int pictureWidth = 0, pictureHeight = 0;  // a decoded radar picture
  std::string at;             // "HH:MM" UTC
};

// What the read gave, judged as the downloader, the clock and the radar judge it.
ReadOutcome OutcomeOfRead(const CompletedRead& read);

// "daytime://host:port/" (IPv6 hosts in brackets): how the clock names a server.
std::string DaytimeUrl(std::string_view host, uint16_t port);

class ReadStatus {
 public:
  struct KindState {
    std::optional<ReadOutcome> last;  // the last read of this kind
    std::string failingSince;         // "HH:MM" of the first failure since the last success
  };

  void Record(SourceKind kind, const ReadOutcome& outcome);

  const KindState& Kind(SourceKind kind) const { return kinds_[static_cast<size_t>(kind)]; }
  // The last outcome of every source read so far, in the order first read.
  const std::vector<ReadOutcome>& Sources() const { return sources_; }

  // Per source, in the same order: its kind and its last good and last failed read.
  struct SourceHistory {
    SourceKind kind = SourceKind::Observation;
    std::optional<ReadOutcome> lastGood, lastFailure;
  };
  const std::vector<SourceHistory>& History() const { return history_; }
  bool empty() const { return sources_.empty(); }

 private:
  std::array<KindState, kSourceKindCount> kinds_;
  std::vector<ReadOutcome> sources_;
  std::vector<SourceHistory> history_;
};

// What the last read of a failing kind met: "no answer from tgftp.nws.noaa.gov since
// 05:41 UTC: host not found"; empty when the kind's last read delivered or none was made.
std::string KindProblem(const ReadStatus::KindState& state);

// The panel's status tooltip: one line per kind read so far, "Observation: ok from
// HOST at HH:MM UTC" or "Observation: " + KindProblem.
std::string PanelStatusTip(const ReadStatus& status);

// The tray tip with the status.  The 64-character field keeps the data tip as the
// display builds it (dataTip; nullopt before the first display update, when it reads
// "SkyTicker Loading..."); before any data, a failing read is said in the field itself
// when it fits.  The full words, one line per failing kind (observation, guidance,
// time), go into the tooltip beside the field, which has no such limit.
struct TrayStatusTip {
  std::string field;   // the 64-character tip field: text, NUL, blanks
  std::string beside;  // shown after the field's text; empty when every kind delivers
};
TrayStatusTip TrayTipWithStatus(const std::optional<std::string>& dataTip, const ReadStatus& status);

// The lines of the connection list, in the order first read; a note when nothing was
// read yet.
std::string ConnectionListText(const ReadStatus& status);

// One row of the Connection window: what each source gave last, and how long ago.
struct ConnectionRow {
  std::string kind;         // "Observation", "Guidance", "Time", "Radar"
  std::string source;       // the host (and port, when the URL names one)
  std::string lastGood;     // "09:41 UTC" or "never"
  std::string age;          // "3 min ago"; empty when there was no good read or no time
  std::string lastFailure;  // "09:44 UTC: not healthy (2)" or "none"
};

// The rows in the order sources were first read; ages against nowUtc.
std::vector<ConnectionRow> ConnectionRows(const ReadStatus& status, int64_t nowUtc);

// The rows as a text table with aligned columns and a heading; a note when nothing was
// read yet.
std::string ConnectionTableText(const std::vector<ConnectionRow>& rows);
