#pragma once
// A target record: what one card holder leaves behind for target mode. Per
// course area the holder's recorded drive (the trail) with the car and card
// data of that run and the area's crown state; per linked cabinet the races
// run against the record and won by it; and the holder's recent matches,
// revenge candidates, friends and searched names.
//
// Every bounded field stays within its bounds: setters clamp, none fails.
// Area indexes (0..5) and counter indexes (0..3) are not checked.
//
// A record is stored as one gzip file of Lua text (the header) followed by
// the raw bytes of the six drives. Only headers are read at start-up; the
// drives are read from the record's file when first needed (needTrail) and
// released again by rest().
#include "main/car/clEffCoolWildType.h"
#include "main/car/clEffCourseTypes.h"
#include "main/car/clEffIdType.h"
#include "main/car/clEffNameType.h"
#include "main/car/clEffTitleType.h"
#include "main/target_data/clTargetFriend.h"
#include "main/target_data/clTargetMatch.h"
#include "main/util/text/clDateTime.h"
#include "main/util/text/teBound.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class clCarStyle;
class clK3V9Card;
class clLuaWriter;
struct stMergeJudgeData;

class clTargetData {
public:
    struct stPimpl;
    struct stArea;

    using tdClass = teBound<signed char, 0, 46, 0, 46>;

    // Course areas 0..5.
    static constexpr int kAreas = 6;
    // The format version the target manager accepts.
    static constexpr int kVersion = 5;

    // While true, the default path of every record is in the USB data folder.
    static bool m_usb;
    static void setUSB() { m_usb = true; }
    static void clrUSB() { m_usb = false; }

    // A new record: initial values, then a random ramp and route per area.
    clTargetData();
    // A deep copy; the stored file size is 0 and the selected area is not copied.
    clTargetData(const clTargetData& other);
    // Copies every field of the other's record (lists, drives and both marks);
    // this object's selected area and stored file size stay.
    clTargetData& operator=(const clTargetData& other);
    ~clTargetData();
    // A new record filled from a whole compressed file image (assign).
    clTargetData(const char* bytes, unsigned size);
    // A record holding the fields of a summary, the rest as a new record body.
    explicit clTargetData(const stMergeJudgeData& summary);

    // ---- record level ----
    const clEffIdType& getId() const;
    void setId(const clEffIdType& id);
    // Five characters, the U+3000 fill included.
    std::wstring getName() const;
    void setName(const std::wstring& name);
    std::wstring getStripName() const;
    // Id part 2 modulo 10000.
    int getCarNumber() const;
    int getVersion() const;
    // False while a load or trail operation on the record has failed.
    explicit operator bool() const;
    bool hasOriginal() const;
    void setOriginal(bool original);
    clTargetData& setNewLose(bool flag, const clDateTime& date);
    clDateTime getNewLoseDateTime() const;
    clDateTime getFriendDateTime() const;
    void setFriendDateTime(const clDateTime& date);
    clDateTime getSearchDateTime() const;
    void setSearchDateTime(const clDateTime& date);
    int getArea() const { return area_; }
    void setArea(int area) { area_ = area; }
    int getPlayCount(int i) const;
    void setPlayCount(int i, int value);
    int getWinCount(int i) const;
    void setWinCount(int i, int value);
    // The four counters summed, saturating at 999999.
    int getPlayCount() const;
    int getWinCount() const;
    // Size of the compressed file the header was last read from; 0 for a
    // record built in memory.
    unsigned getFileSize() const { return file_size_; }

    // ---- per area ----
    bool hasCrown(clEffAreaType area) const;
    clTargetData& setCrown(clEffAreaType area, bool crown); // clearing also clears the defences
    int getCrownWinCount(clEffAreaType area) const;
    void setCrownWinCount(clEffAreaType area, int count);
    clDateTime getCrownWinDateTime(clEffAreaType area) const;
    clTargetData& setCrownWinDateTime(clEffAreaType area, const clDateTime& date);
    clDateTime getCrownGetDateTime(clEffAreaType area) const;
    clTargetData& setCrownGetDateTime(clEffAreaType area, const clDateTime& date);
    clDateTime getDateTime(clEffAreaType area) const;
    clTargetData& setDateTime(clEffAreaType area, const clDateTime& date);
    tdClass getClass(clEffAreaType area) const;
    void setClass(clEffAreaType area, tdClass cls);
    clEffTitleType getTitle(clEffAreaType area) const;
    void setTitle(clEffAreaType area, clEffTitleType title);
    clEffCoolWildType getCoolWild(clEffAreaType area) const;
    void setCoolWild(clEffAreaType area, clEffCoolWildType value);
    clEffSmoothRoughType getSmoothRough(clEffAreaType area) const;
    void setSmoothRough(clEffAreaType area, clEffSmoothRoughType value);
    int getOdoCount(clEffAreaType area) const;
    void setOdoCount(clEffAreaType area, int count);
    int getPlayerWinCount(clEffAreaType area) const;
    void setPlayerWinCount(clEffAreaType area, int count);
    const clCarStyle& getCarStyle(clEffAreaType area) const;
    clCarStyle& getCarStyle(clEffAreaType area);
    void setCarStyle(clEffAreaType area, const clCarStyle& style);
    clEffRampType getRamp(clEffAreaType area) const;
    void setRamp(clEffAreaType area, clEffRampType ramp);
    int getRoute(clEffAreaType area) const;
    void setRoute(clEffAreaType area, int route);
    unsigned getTrailSum(clEffAreaType area) const;
    void setTrailSum(clEffAreaType area, unsigned sum);
    unsigned getTrailSize(clEffAreaType area) const;
    // 0..1000000000, the value taken as signed 32-bit (2^31 and above give 0).
    void setTrailSize(clEffAreaType area, unsigned size);
    // The drive bytes held in memory (empty until the drives are loaded).
    const std::vector<char>& getTrailBytes(clEffAreaType area) const;

    // ---- derived values ----
    // The area has a recorded drive: its distance counter is not 0.
    bool hasTrail(clEffAreaType area) const;
    bool hasTrail() const;
    bool hasAllCrown() const;
    clDateTime getLatestDateTime() const;
    int getLatestArea() const;
    int getTargetLevel(clEffAreaType area) const;
    // Releases the drive bytes of all six areas; sizes and checksums stay.
    void rest();

    // ---- the player card ----
    // Id, name and the car of every area without a drive, from the card.
    clTargetData& setCard(const clK3V9Card& card);
    // The card's class, title, driving style, distance, win count and car into one area.
    clTargetData& setCard(clEffAreaType area, const clK3V9Card& card);
    // The car of every area without a drive.
    clTargetData& setCarStyle(const clCarStyle& style);
    clK3V9Card getCard(clEffAreaType area) const;
    clK3V9Card getCard() const;

    // ---- files and drives ----
    // The default path: <folder>/<id file name>.target.gz, the folder being
    // the target folder, or the USB data folder while the USB switch is on.
    std::string getFileName() const;
    std::string getFileBase() const;
    // Writes the whole record to `path` (empty: the default path) through a
    // temporary file in the same folder; true when the file was replaced.
    bool save(std::string path);
    // The same compressed image to a stream.
    bool save(std::ostream& out, bool loadTrails);
    // The uncompressed debug form: the header and the drive comments.
    std::ostream& operator<<(std::ostream& out) const;
    // Resets the record and reads the header of a file; the drives are not read.
    bool loadHeader(std::string path);
    // Reads the drives from the record's own file, once.
    void needTrail();
    bool loadTrail(std::string path);
    // The whole content of a file becomes the drive of one area.
    bool loadTrail(clEffAreaType area, std::string path);
    // Writes the area's drive to the file the race plays.
    void getTrail(clEffAreaType area);
    // The drive the race recorded becomes the area's drive, with its size and CRC-32.
    clTargetData& setTrail(clEffAreaType area);
    clTargetData& clrTrail(clEffAreaType area);
    // Clears the area's crown state and drive.
    void init(clEffAreaType area);
    // Reads a whole compressed file image (header and drives) into the record.
    bool assign(const char* bytes, unsigned size);

    // ---- history ----
    bool updateRecent(const clTargetMatch& match);
    bool updateRevenge(const clTargetMatch& match);
    std::vector<clTargetMatch> getRecent() const;
    std::vector<clTargetMatch> getRevenge() const;
    clTargetMatch getRevenge(const clEffIdType& id) const;
    bool hasRevenge(const clEffIdType& id) const;
    bool isLose() const;
    bool hasNewLose() const;
    std::vector<clTargetData*> getRevengeTargetList() const;
    clTargetData& addFriendPoint(const clEffIdType& id);
    std::vector<clTargetData*> getFriendTargetList() const;
    // The stored friend list in its order.
    std::vector<clTargetFriend> getFriend() const;
    bool updateSearchName(const clEffNameType& name);
    std::vector<std::wstring> getSearchName() const;
    bool hasSearchName() const;

    // ---- summary ----
    void getMergeJudgeData(stMergeJudgeData& out) const;
    int getMergeJudgeSize() const;
    template <class Ar> void applyMergeJudge(Ar& ar);
    void applyMergeJudge(clLuaWriter& writer);

    // ---- merge ----
    // Folds a record received from another cabinet into this one.
    bool merge(const clTargetData& other);
    // Whether both agree in every compared field; `step` receives the number
    // of the first field that differs (2006 when none does).
    bool equalHeader(const clTargetData& other, int* step = nullptr) const;

    // The header and the drive section, written or read.
    template <class Ar> void applyHeader(Ar& ar);
    template <class Ar> void applyTrail(Ar& ar);

private:
    friend class clTargetDataManager;

    stArea& at(clEffAreaType area);
    const stArea& at(clEffAreaType area) const;
    // The header and drive section as plain text, `trails` with the drive bytes.
    std::string content(bool trails) const;
    bool readContent(const std::string& content, bool header, bool trails);
    void drawRampsAndRoutes();

    std::unique_ptr<stPimpl> pimpl_;
    int area_ = 0;
    unsigned file_size_ = 0;
};
