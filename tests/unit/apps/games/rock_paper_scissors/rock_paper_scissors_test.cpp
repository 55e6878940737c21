/*
 * Checks the rules, match engine, journal, drawing and window of a rock-paper-scissors game. The
 * engine tests need no desktop: letters become moves, a replay runs them from a seed, and the
 * resulting state and journal are compared with known values. The window tests drive a match of
 * the same kind with keys, clicks and ticks, then read its texts, its journal and single pixels.
 * Many numbers rest on seed 42, for which the computer's first five moves are P, R, S, P, P.
 */
#include <gmock/gmock.h>

#include "apps/games/rock_paper_scissors/rock_paper_scissors.h"
#include "apps/games/rock_paper_scissors/rps_art.h"
#include "apps/games/rock_paper_scissors/rps_contract.h"
#include "apps/games/rock_paper_scissors/rps_history.h"
#include "apps/games/rock_paper_scissors/rps_move_button.h"
#include "lib/base/dice.h"
#include "tests/support/desktop/told_texts.h"
#include "tests/support/games/game_desktop.h"

namespace {

using enum RpsMove;
using Lines = std::vector<std::string>;

// Plays a match without a window. A letter that is no move makes value() throw, so a slip in a
// test's string stops that test. Moves past the last round are handed on too and end up in the
// journal as rejections.
RpsAuthority played(uint64_t seed, int rounds, std::string_view letters) {
    std::vector<RpsMove> moves;
    for (const char& letter : letters)
        moves.push_back(Rps::parse_move({&letter, 1}).value());
    return RpsAuthority::replay(seed, rounds, moves);
}

Lines lines_of(const RpsEventJournal& journal) {
    Lines lines;
    for (const RpsJournalEntry& entry : journal.entries())
        lines.push_back(entry.journal_line());
    return lines;
}

TEST(RpsRules, OnlyTheThreeMovesBeatAnything) {
    // The values just outside both ends catch a rule made of modulo arithmetic, under which 3
    // would pass for ROCK and beat SCISSORS. Of the 25 pairs three win, three lose and the other
    // 19 are draws.
    const RpsMove values[] = {RpsMove{-1}, ROCK, PAPER, SCISSORS, RpsMove{3}};
    const std::pair<RpsMove, RpsMove> winning[] = {{ROCK, SCISSORS}, {SCISSORS, PAPER}, {PAPER, ROCK}};
    for (const RpsMove move : values) {
        for (const RpsMove other : values) {
            const bool wins = std::ranges::count(winning, std::pair{move, other}) > 0;
            const bool loses = std::ranges::count(winning, std::pair{other, move}) > 0;
            EXPECT_EQ(Rps::beats(move, other), wins) << ordinal(move) << " " << ordinal(other);
            EXPECT_EQ(Rps::outcome_for_moves(move, other), wins    ? RpsOutcome::WIN
                                                           : loses ? RpsOutcome::LOSS
                                                                   : RpsOutcome::DRAW);
        }
    }
}

// Values outside the enumerations have fixed fallbacks: a move is spelled "?" or "Unknown" and
// drawn as scissors, and an outcome counts as a draw in word and colour.
TEST(RpsRules, SpellAndPaintWhatIsNoMoveOrOutcome) {
    EXPECT_EQ(Rps::as_char(RpsMove{7}), "?");
    EXPECT_EQ(Rps::label(RpsMove{-1}), "Unknown");
    EXPECT_EQ(Rps::as_str(RpsOutcome{5}), "DRAW");
    EXPECT_EQ(Rps::word(RpsOutcome{9}), "Draw");
    EXPECT_EQ(RpsArt::color_of(RpsOutcome{-1}), RpsArt::color_of(RpsOutcome::DRAW));

    Canvas scissors(40, 40, Theme::PANEL), unknown = scissors;
    RpsArt::icon(scissors, SCISSORS, {20, 20}, 30, Theme::PANEL);
    RpsArt::icon(unknown, RpsMove{-1}, {20, 20}, 30, Theme::PANEL);
    EXPECT_EQ(first_difference(unknown, scissors), "");
}

TEST(RpsArt, StrokesAreOddNumbersOfLinesWithRoundEnds) {
    // A stroke covers its centre line and thickness / 2 lines on either side, rounded down: 2
    // gives 1 + 2 * 1 = 3 rows, and 0 still gives one.
    for (const auto& [thickness, rows] : {std::pair{0, 1}, {1, 1}, {2, 3}, {3, 3}, {4, 5}}) {
        Canvas canvas(30, 20, Gfx::BLACK);
        RpsArt::stroke(canvas, {5, 10}, {25, 10}, thickness, Gfx::WHITE, {0, 1});
        EXPECT_EQ(count_pixels(canvas, Rect::at(15, 0, 1, 20), Gfx::WHITE), rows) << thickness;
        // This pixel lies diagonally outside the start point, so it is painted only when the end
        // has a radius.
        EXPECT_EQ(canvas.get(4, 9) != Gfx::BLACK, rows > 1) << thickness;
    }
}

TEST(RpsArt, ANarrowButtonLeavesOutTheNameRatherThanCutIt) {
    for (const auto& [width, name_shown] : {std::pair{41, true}, {40, false}}) {
        Canvas canvas(width, 30, Theme::WINDOW);
        RpsPen pen(canvas);
        RpsMoveButton{ROCK, canvas.bounds(), false, false}.draw(pen);
        // A name leaves pixels of other colours in this strip right of the middle; without one the
        // strip is plain panel and the count equals its area.
        const Rect beside_letter = Rect::between(width / 2 + 6, 2, width - 3, 14);
        EXPECT_EQ(count_pixels(canvas, beside_letter, Theme::PANEL) < beside_letter.area(), name_shown) << width;
    }
}

TEST(RpsEngine, HashesThePublishedVectorsAndTheContract) {
    EXPECT_EQ(Fnv1a64::of({}), 0xCBF29CE484222325);
    EXPECT_EQ(Fnv1a64::of(Bytes::of("a")), 0xAF63DC4C8601EC8C);
    EXPECT_EQ(Fnv1a64::of(Bytes::of("foobar")), 0x85944171F73967E8);
    // An edit of the manifest that changes its length or fingerprint has to be repeated here.
    EXPECT_EQ(RpsContract::MANIFEST.size(), 573u);
    EXPECT_EQ(RpsContract::fingerprint(), 0x0475378291F94183u);
}

TEST(RpsEngine, TheComputerPlaysFromTheSeed) {
    // The move follows from the seed and the round number alone, not from what the player did,
    // which is why a replay needs only the player's moves. The seeds include both ends of the
    // 64-bit range.
    for (const auto& [seed, expected] : {std::pair{uint64_t{42}, "PRSPPRPSR"}, {0, "PSRRPSSRP"}, {~0ul, "PSPRPSRSR"}}) {
        std::string letters;
        for (int round = 1; round <= 9; ++round)
            letters += Rps::as_char(RpsAi::move(seed, round));
        EXPECT_EQ(letters, expected);
    }
}

TEST(RpsEngine, MatchesHaveTheirKnownHashes) {
    // Scores are wins, losses, draws. Against P, R, S, P, P five rocks lose, draw, win, lose and
    // lose, hence 1, 3, 1. In the one-round match the S comes after the end and changes neither
    // score nor hash.
    const struct {
        int rounds;
        std::string_view moves;
        RpsScore score;
        uint64_t hash;
    } matches[] = {{5, "", {0, 0, 0}, 0x85CC84CDDA8CD0E1},
                   {5, "RRRRR", {1, 3, 1}, 0x78B229CAAFF49999},
                   {1, "RS", {0, 1, 0}, 0x9E284760139B1150},
                   {5, "rpsrp", {1, 2, 2}, 0x48F2082F6AE60E09}};
    for (const auto& match : matches) {
        const RpsState state = played(42, match.rounds, match.moves).state();
        EXPECT_EQ(state.score, match.score) << match.moves;
        EXPECT_EQ(state.commitment, match.hash) << match.moves;
    }
}

TEST(RpsEngine, TheJournalSpellsWhatIsNotHashedToo) {
    // A single round fills five entries: the start, the player's move, the computer's move, the
    // result and the end. The surplus S becomes the sixth.
    const Lines lines = lines_of(played(42, 1, "RS").journal());
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[4], R"({"seq":4,"level":"info","event":{"event":"match_over","wins":0,"losses":1,"draws":0,)"
                        R"("hash":"0x9e284760139b1150"}})");
    EXPECT_EQ(lines[5], R"({"seq":5,"level":"warn","event":{"event":"rejected","reason":"match_over"}})");
    EXPECT_EQ((RpsEvent{RpsEvent::MatchStarted{~0ul, 9}}.json()),
              R"({"event":"match_started","seed":18446744073709551615,"rounds":9})");
    EXPECT_TRUE((RpsEvent{RpsEvent::MatchOver{{}, 0xA}}.json().ends_with(R"("0x000000000000000a"})")));
}

TEST(RpsEngine, ARefusalChangesNothing) {
    const RpsState idle, running = played(7, 3, "R").state(), over = played(7, 1, "R").state();
    RpsState moved = running;
    // Set by hand to put the match in the middle of a round, the state in which a move is out of
    // turn.
    moved.moves_this_round = 1;
    // Where two reasons apply, the move is judged first: a bad one is invalid_move even with no
    // match or a finished one. A match has 1 to 9 rounds, so 0 and 10 are the nearest refusals.
    const std::tuple<RpsState, RpsIntent, std::string_view> cases[] = {
        {running, RpsIntent::new_match(1, 0), "bad_rounds"},
        {running, RpsIntent::new_match(1, 10), "bad_rounds"},
        {idle, RpsIntent::play_move(RpsMove{3}), "invalid_move"},
        {over, RpsIntent::play_move(RpsMove{-1}), "invalid_move"},
        {idle, RpsIntent::play_move(ROCK), "no_match"},
        {over, RpsIntent::play_move(ROCK), "match_over"},
        {moved, RpsIntent::play_move(ROCK), "out_of_turn"},
    };
    for (const auto& [before, intent, reason] : cases) {
        RpsState state = before;
        const RpsState::Events events = state.apply(intent);
        ASSERT_EQ(events.size(), 1u) << reason;
        EXPECT_EQ(Rps::as_str(std::get<RpsEvent::Rejected>(events[0].details).reason), reason);
        EXPECT_EQ(state, before) << reason;
    }
}

TEST(RpsEngine, ANewMatchStartsAfreshAndAResetKeepsOnlyTheSeed) {
    // The journal holds one start and three entries for each of two rounds, 7 in all. The new
    // match adds its start as the eighth; only reset() empties the journal and numbers from 0
    // again.
    RpsAuthority authority = played(7, 3, "RP");
    authority.apply(RpsIntent::new_match(42));
    EXPECT_EQ(authority.state(), played(42, 5, "").state());
    EXPECT_EQ(authority.journal().len(), 8);
    authority.reset();
    EXPECT_EQ(authority.state(), RpsState{.seed = 42});
    EXPECT_EQ(authority.journal().len(), 0);
    EXPECT_EQ(authority.journal().next_seq(), 0u);
}

TEST(RpsEngine, ReplayingAJournalGivesTheSameState) {
    Dice dice(26);
    for (int match = 0; match < 50; ++match) {
        RpsAuthority first;
        first.apply(RpsIntent::new_match(SplitMix64::mix(match), dice.between(1, 9)));
        // The roll gives 0 up to the number of rounds, so matches range from unplayed to finished
        // and no move is refused.
        for (int moves = dice.roll(first.state().rounds + 1); moves > 0; --moves)
            first.apply(RpsIntent::play_move(static_cast<RpsMove>(dice.roll(3))));

        std::vector<RpsMove> moves;
        for (const RpsJournalEntry& entry : first.journal().entries())
            if (const auto* accepted = entry.event.as<RpsEvent::MoveAccepted>())
                moves.push_back(accepted->move);
        // The start is still the first entry, because even 9 rounds write only 1 + 9 * 3 + 1 = 29
        // entries and the journal keeps 32.
        const auto& start = std::get<RpsEvent::MatchStarted>(first.journal().entries()[0].event.details);
        const RpsAuthority second = RpsAuthority::replay(start.seed, start.rounds, moves);
        ASSERT_EQ(second.state(), first.state());
        ASSERT_EQ(lines_of(second.journal()), lines_of(first.journal()));
    }
}

TEST(RpsEngine, TheJournalKeepsTheNewest32AndItsCountersWrap) {
    const std::vector events(33, RpsEvent{RpsEvent::Rejected{RpsReject::NO_MATCH}});
    // Two things are refused: more entries than the journal keeps, and a next number below the
    // count of entries, as three entries before number 2 would have to start below 0.
    EXPECT_FALSE(RpsEventJournal::from_events(events, 40, 0));
    EXPECT_FALSE(RpsEventJournal::from_events(std::span(events).first(3), 2, 0));

    // These entries carry the numbers UINT32_MAX - 32 to UINT32_MAX - 1. One more pushes out the
    // oldest, takes UINT32_MAX itself and wraps both the next number and the count of dropped
    // entries to 0.
    RpsAuthority authority({},
                           RpsEventJournal::from_events(std::span(events).first(32), UINT32_MAX, UINT32_MAX).value());
    authority.record(events[0]);
    const RpsEventJournal& journal = authority.journal();
    EXPECT_EQ(journal.len(), 32);
    EXPECT_EQ(journal.entries().front().seq, UINT32_MAX - 31);
    EXPECT_EQ(journal.entries().back().seq, UINT32_MAX);
    EXPECT_EQ(journal.next_seq(), 0u);
    EXPECT_EQ(journal.dropped(), 0u);
}

TEST(RpsLayout, HasThreeForms) {
    // The forms differ in side margins of 16, 10 and 4 pixels and in the height of the move
    // buttons. The new button is centred in each, as in 195 + 150 / 2 = 540 / 2.
    const struct {
        Size client;
        Rect last_move, history, new_button;
        int lines;
    } forms[] = {
        {{540, 500}, Rect::at(360, 84, 162, 58), Rect::between(16, 208, 524, 422), Rect::at(195, 432, 150, 32), 12},
        {{400, 340}, Rect::at(266, 50, 122, 38), Rect::between(10, 126, 390, 298), Rect::at(140, 304, 120, 26), 10},
        {{250, 160}, Rect::at(168, 19, 78, 30), Rect::between(4, 68, 246, 132), Rect::at(71, 134, 108, 22), 3}};
    for (const auto& form : forms) {
        const RpsLayout layout(form.client);
        EXPECT_EQ(layout.moves.rect(2), form.last_move);
        EXPECT_EQ(layout.history, form.history);
        EXPECT_EQ(layout.new_button, form.new_button);
        EXPECT_EQ(layout.history_visible_lines(), form.lines);
    }
}

struct RockPaperScissorsTest : testing::Test, GameDesktop {
    const RpsMatch& match() const { return game->match(); }
    // The index is a position in the journal, which equals an entry's own number only while the
    // numbering began at 0 and nothing has been dropped.
    std::string history_line(int index) const {
        const RpsHistory::Line line = RpsHistory::line_for(match().journal().entries()[index].event);
        return fmt::format("{} {}", line.badge, line.summary);
    }

    std::shared_ptr<DrawCounted<RockPaperScissors>> game = start<RockPaperScissors>("1");
};

TEST_F(RockPaperScissorsTest, AMatchIsPlayedByLetterDigitFocusAndClick) {
    EXPECT_EQ(match().reveal_text(), "Choose Rock, Paper, or Scissors.");
    press("shift+r");
    EXPECT_EQ(match().reveal_text(), "You Rock vs AI Paper — You lose");
    press_all({"2", "shift+tab", "left", "enter"});
    // Column 178 is the first one past the Rock button and plays nothing; 177 is its last. The
    // pair therefore plays one round and leaves the focus on Rock, from where Right reaches Paper.
    click({178, 100});
    click({177, 100});
    int pill_x = 25;
    // The pills stand 23 pixels apart; exchange() hands out the old x while advancing it. The
    // colours show loss, win, draw, loss, and blue for the round still to be played.
    for (const Color color : {Theme::ORANGE, Theme::GREEN, Theme::DIM, Theme::ORANGE, Theme::BLUE})
        EXPECT_EQ(pixel({std::exchange(pill_x, pill_x + 23), 54}), color);
    press_all({"right", "space"});
    EXPECT_EQ(match().reveal_text(), "Match over — AI wins (1-2-2)");
    EXPECT_EQ(match().reveal_detail(), "Final score: You 1, AI 2, Draws 2");

    press("s");
    EXPECT_EQ(match().reveal_text(), "The match is over. Press N for a new match.");
    // After the start each round takes three entries, so the result of round 2 is at 2 * 3 = 6,
    // the end of the match at 5 * 3 + 1 = 16 and the refused S at 17.
    const std::pair<int, std::string_view> history[] = {
        {0, "# Match started: seed 42, 5 rounds"},
        {1, "> Round 1: you played Rock"},
        {2, "< Round 1: AI played Paper"},
        {6, "W Round 2: You win — 1-1-0"},
        {16, "L Match over: 1-2-2 0x48f2082f6ae60e09"},
        {17, "! Rejected: the match is over. press n for a new match."}};
    for (const auto& [index, text] : history)
        EXPECT_EQ(history_line(index), text);

    // The last pixel of the button's bottom right corner: 195 + 150 - 1 and 432 + 32 - 1.
    click({344, 463});
    EXPECT_EQ(game->focus(), 3);
    EXPECT_EQ(match().journal().len(), 1);
    EXPECT_EQ(match().reveal_text(), "Choose Rock, Paper, or Scissors.");
}

// Each text of the last picture is told as drawn, the moves' names and letters inside their buttons, so that the layout
// check measures them: in every form of the window, fresh and with a finished match, no two of them meet and none is
// cut by an edge.
TEST_F(RockPaperScissorsTest, TellsItsTextsAsDrawnInEveryForm) {
    const auto told = [&] { return told_texts(*game); };
    EXPECT_THAT(told(), testing::IsSupersetOf(std::map<std::string, std::string>{
                            {"round", "Round 1 of 5"},
                            {"wins", "You 0"},
                            {"headline", "Choose Rock, Paper, or Scissors."},
                            {"Paper label", "Paper"},
                            {"Paper key", "P"},
                            {"New Match", "New Match"},
                            {"hint", "R / P / S play  •  Arrows select  •  Enter  •  N new match"},
                        }));
    for (const std::string_view keys : {"", "rpsrp"}) {
        type(keys);
        // Thirty ticks outlast the reveal, so the texts are measured with the window at rest.
        skip(30);
        for (const Size size : {Size{Window::MIN_W, Window::MIN_H},
                                {250, 160},
                                {260, 180},
                                {320, 240},
                                {400, 340},
                                {480, 320},
                                {640, 400},
                                {800, 140},
                                {240, 560},
                                {1280, 700}}) {
            resize(size);
            EXPECT_THAT(layout_faults(), testing::IsEmpty()) << size << " after \"" << keys << "\"";
        }
    }
    EXPECT_EQ(told()["headline"], "Match over — AI wins (1-2-2)");
}

TEST_F(RockPaperScissorsTest, TheRevealRunsForTwentyTicksAndThenTheWindowRests) {
    const Point in_panel{450, 156};
    press("r");
    EXPECT_EQ(pixel(in_panel), Gfx::mix(Theme::FIELD, Theme::ORANGE, 0.4));
    EXPECT_EQ(draws_in(10, *game), 10);
    // Half of the 20 ticks eases to 1 - (1 - 0.5) * (1 - 0.5) = 0.75.
    EXPECT_EQ(match().reveal_ease(), 0.75);
    // A move in the middle of a reveal starts it afresh: 20 more draws follow, neither the 10 that
    // were left nor 30.
    press("p");
    EXPECT_EQ(draws_in(40, *game), 20);
    EXPECT_EQ(pixel(in_panel), Gfx::mix(Theme::FIELD, Theme::GREEN, 0.16));
}

TEST_F(RockPaperScissorsTest, TheHistoryScrollsWithinTheJournal) {
    // Five rounds write 17 entries and this window shows 12, so scrolling back ends at 17 - 12 =
    // 5.
    type("rrrrr");
    skip(RpsMatch::REVEAL_TICKS);
    const Canvas newest = canvas();
    press("pgup");
    EXPECT_EQ(game->history_scroll(), 5);
    EXPECT_NE(first_difference(canvas(), newest), "");
    // The wheel and the key both lead back towards the newest entry: 5 - 2 - 1 = 2.
    wheel({200, 300}, 2);
    press("down");
    EXPECT_EQ(game->history_scroll(), 2);
    resize({540, 600});
    press("r");
    EXPECT_EQ(game->history_scroll(), 0);
}

} // namespace
