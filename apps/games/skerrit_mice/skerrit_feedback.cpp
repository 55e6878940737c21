/*
 * Turns the events of a turn into one message and up to two effects, a flash and a landing, and
 * runs these through their stages by the clock. read_events() starts the effects, and
 * update_animations() then advances them together with the phase of the items. Whatever changes
 * the picture of a cell also notes that cell, so that it is repainted.
 */
#include "apps/games/skerrit_mice/skerrit_feedback.h"

#include "apps/games/skerrit_mice/skerrit_art.h"
#include "apps/games/skerrit_mice/skerrit_palette.h"
#include "lib/base/text.h"

using namespace SkerritPalette;

namespace {

using enum SkerritEvent::Kind;

struct Reaction {
    SkerritEvent::Kind event;
    std::optional<Color> flash;
    std::string_view message; // with {} for the creature's name
};
constexpr Reaction REACTIONS[] = {
    {BLOCKED, {}, "Blocked."},
    {ATE_CRUMB, CRUMB_COLOR, "Crumb! +10"},
    {ATE_CHEESE, CHEESE_LIGHT, "Cheese! Cats are scared."},
    {GOT_SHIELD, SHIELD_COLOR, "Shield up!"},
    {GOT_SPEED, SPEED_COLOR, "Speed boost!"},
    {GOT_BOOTS, BOOTS_COLOR, "Jumpy boots! J or Space jumps."},
    {BIT_CAT, FRIEND_COLOR, "Bit a cat! +200"},
    {FRIEND_NUDGE, FRIEND_COLOR, "A friendly {} says hi."},
    {SHIELD_ABSORBED, SHIELD_COLOR, "Shield absorbed the {}."},
    {HIT_BY, HIT_COLOR, "Hit by a {}!"},
};

// Null for a kind without a row, such as MOVED or LIFE_LOST.
const Reaction* reaction_to(const SkerritEvent& event) {
    const Reaction* found = std::ranges::find(REACTIONS, event.kind, &Reaction::event);
    return found != std::end(REACTIONS) ? found : nullptr;
}

} // namespace

std::string SkerritFeedback::message() const {
    if (!told_)
        return "";
    const std::string_view name =
        told_->creature_kind ? SkerritCreature::SPECIES[ordinal(*told_->creature_kind)].name : "";
    // Needs no null check: read_events() keeps an event only if it has a reaction.
    return Text::replace_all(reaction_to(*told_)->message, "{}", name);
}

void SkerritFeedback::read_events(const SkerritGame::Events& events, Ticks now) {
    told_.reset();
    for (const SkerritEvent& event : events) {
        if (event.kind == JUMPED)
            start(landing_, event.pos, now);
        const Reaction* reaction = reaction_to(event);
        // The last event with a reaction wins. After HIT_BY and LIFE_LOST the message is still the
        // hit, since LIFE_LOST has no row.
        if (reaction)
            told_ = event;
        if (reaction && reaction->flash) {
            flash_color_ = *reaction->flash;
            start(flash_, event.pos, now);
        }
    }
}

void SkerritFeedback::update_animations(const SkerritBoard& board, Ticks now) {
    update(flash_, now);
    update(landing_, now);
    const int phase = static_cast<int>(now / ANIM_TICKS % SkerritArt::PHASES);
    if (std::exchange(phase_, phase) == phase)
        return;
    for (int pos = 0; pos < SkerritBoard::CELLS; ++pos)
        if (board.has_item(pos))
            notes_->note_cell(pos);
}

void SkerritFeedback::start(Effect& effect, std::optional<int> pos, Ticks now) {
    notes_->note_cell(effect.pos); // to erase the one that it replaces
    notes_->note_cell(pos);
    effect = {effect.length, pos, now, 1};
}

void SkerritFeedback::update(Effect& effect, Ticks now) {
    // With a length of 24, stage 2 begins 8 ticks after the start and stage 3 after 16; the 4
    // reached after 24 ends the effect.
    const int stage = saturate<int>(1 + (now - effect.started_at) * Effect::STAGES / effect.length);
    if (!effect.pos || std::exchange(effect.stage, stage) == stage)
        return;
    // Noted before the position is dropped, or the last picture would stay on the cell.
    notes_->note_cell(effect.pos);
    if (stage > Effect::STAGES)
        effect.pos.reset();
}
