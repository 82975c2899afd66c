// The rule pages tell the truth about the games: read from the data folder they are drawn from,
// a challenge's page names only suits its deck holds (every one of them when the deck lacks
// some), its miniature shows as many suits, and it counts the decks the game deals; and every book's page on playing at the
// table tells a new player that a click hurries the deal.
#include "game/shell/ChallengeLadder.h"
#include "tests/dialogs/ChallengeDialogScene.h"

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

using challengetest::ChallengeScene;

const std::string DataFolder = std::string(FENNIMOOR_SOURCE_DIR) + "/data";
const char* const SuitWords[] = {"club", "spade", "heart", "diamond"};

// A position that only deals: the deck is all these tests look at.
class DeckProbe : public SolitaireState {
public:
    bool redealShuffle() override { return false; }
    SolitaireState* clone() const override { return nullptr; }
};

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The words of a page below its "text" line, in lower case; the title above them, and the suits
// its miniature table shows.
struct PageText {
    std::string title;
    std::string text;
    int pictureSuits = 4;
};

PageText readPage(const lang::String& archiveName) {
    std::string name(archiveName.getBytes());
    if (!name.empty() && name[0] == '+')
        name.erase(0, 1);
    std::istringstream lines(readFile(DataFolder + "/pages/" + name + ".txt"));
    PageText page;
    bool inText = false;
    for (std::string line; std::getline(lines, line);) {
        if (inText)
            page.text += line + " ";
        else if (line.rfind("title ", 0) == 0)
            page.title = line.substr(6);
        else if (line.rfind("picture ", 0) == 0 && line.find(" suits ") != std::string::npos)
            page.pictureSuits = std::atoi(line.c_str() + line.find(" suits ") + 7);
        else if (line == "text")
            inText = true;
    }
    for (char& c : page.text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return page;
}

// The first "<data>" number of the layout description the id plays on: the decks it shows.
int layoutDecks(int id) {
    const std::string sprite = ChallengeLadder::layoutOf(id);
    std::istringstream top(readFile(DataFolder + "/descriptions/datfile.txt"));
    std::string file;
    for (std::string line; std::getline(top, line) && file.empty();) {
        std::istringstream words(line);
        std::string name, kind;
        words >> name >> kind;
        const size_t nested = kind.find(":+");
        if (name == sprite && nested != std::string::npos)
            file = kind.substr(nested + 2);
    }
    std::istringstream layout(readFile(DataFolder + "/descriptions/games/" + file + ".txt"));
    bool inData = false;
    for (std::string line; std::getline(layout, line);) {
        if (line.rfind("<data>", 0) == 0)
            inData = true;
        else if (inData && !line.empty() && line[0] != ';')
            return std::atoi(line.c_str());
    }
    return -1;
}

int numberWord(const std::string& word) {
    const char* const words[] = {"one", "two", "three", "four"};
    for (int i = 0; i < 4; ++i)
        if (word == words[i])
            return i + 1;
    return -1;
}

// Every "<number word> deck(s)" of the text, as numbers.
std::vector<int> deckCounts(const std::string& text) {
    std::vector<int> counts;
    const std::regex phrase("\\b(one|two|three|four) decks?\\b");
    for (std::sregex_iterator m(text.begin(), text.end(), phrase), end; m != end; ++m)
        counts.push_back(numberWord((*m)[1]));
    return counts;
}

class RulePagesTest : public ChallengeScene {};

TEST_F(RulePagesTest, EachChallengePageNamesTheSuitsAndDecksItsGameDeals) {
    int suitPages = 0;
    for (int id = ChallengeLadder::FIRST_CHALLENGE; id <= ChallengeLadder::LAST_CHALLENGE; ++id) {
        SCOPED_TRACE(id);
        canvas->setCurrentId(id);
        challengeBook->setPageCount(3);
        challengeBook->setGame(id);
        const PageText page = readPage(challengeBook->getPageName(0));
        ASSERT_FALSE(page.text.empty()) << challengeBook->getPageName(0).getBytes();

        // The deck as the game makes it: the decks its layout shows, unless the deck's game id
        // asks for more (Spider's third deck is the challenge's own id).
        DeckProbe probe;
        probe.m_decks = layoutDecks(id);
        const int base = ChallengeLadder::baseGameOf(id);
        probe.newDeck(id == 54 ? id : base, 7);
        std::set<int> dealt;
        for (int i = 0; i < probe.m_deck->getCardCount(); ++i)
            dealt.insert(probe.m_deck->cardAt(i) / 13 % 4);

        std::set<int> named;
        for (int suit = 0; suit < 4; ++suit)
            if (page.text.find(SuitWords[suit]) != std::string::npos)
                named.insert(suit);
        for (int suit : named)
            EXPECT_EQ(dealt.count(suit), 1u) << "the page names " << SuitWords[suit] << "s";
        if (dealt.size() < 4) {
            ++suitPages;
            EXPECT_EQ(named, dealt) << "a deck short of suits is named on its page";
        }
        EXPECT_EQ(page.pictureSuits, static_cast<int>(dealt.size())) << "the miniature's suits";
        for (int count : deckCounts(page.text))
            EXPECT_EQ(count, probe.m_decks) << "decks counted on the page";
    }
    EXPECT_EQ(suitPages, 2) << "Spider's one- and two-suit challenges";
}

TEST_F(RulePagesTest, EveryBookSaysThatAClickHurriesTheDeal) {
    const std::regex hurry("click[^.]*table[^.]*(hurr|speed)");
    for (int id = 0; id <= ChallengeLadder::LAST_CHALLENGE; ++id) {
        if (id == 10 || ChallengeLadder::baseGameOf(id) < 0)
            continue;
        SCOPED_TRACE(id);
        canvas->setCurrentId(id);
        InstructionsDialog* dialog = id < 10 ? book : challengeBook;
        const int pages = id < 10 ? 2 : 3;
        dialog->setPageCount(pages);
        dialog->setGame(id);
        int found = 0;
        for (int i = 0; i < pages; ++i) {
            const PageText page = readPage(dialog->getPageName(i));
            if (page.title != "Playing at the Table")
                continue;
            ++found;
            EXPECT_TRUE(std::regex_search(page.text, hurry)) << page.text;
        }
        EXPECT_EQ(found, 1) << "one page on playing at the table";
    }
}

} // namespace
