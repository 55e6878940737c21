#include <vector>

#include <gmock/gmock.h>

#include "lib/net/answer_rooms.h"

namespace {

// Room for two answers of 2,000 bytes, and a first room's worth beside.
struct Rooms : testing::Test {
    KeptBytes stream{4500};
    std::shared_ptr<AnswerRooms> rooms = std::make_shared<AnswerRooms>(stream);

    // What the place has, if anything.
    size_t take(AnswerRooms::Place& place) {
        auto room = AnswerRooms::take(rooms, place, 2000);
        return room ? held.emplace_back(std::move(*room)).bytes() : 0;
    }

    std::vector<AnswerRooms::Room> held;
};

// Those that wait have the room that comes back in the order they first asked, whichever asks first at a step; one
// that is dropped leaves its place. Meanwhile each may hold a first room.
TEST_F(Rooms, TheFirstThatWaitsHasTheRoomThatComesBackWhicheverAsksFirst) {
    AnswerRooms::Place first, second, third, fourth;
    EXPECT_EQ(take(first), 2000u);
    EXPECT_EQ(take(second), 2000u);
    EXPECT_EQ(take(third), 0u);
    EXPECT_EQ(take(fourth), 0u);
    EXPECT_TRUE(third.waits() && fourth.waits());
    const AnswerRooms::Room meanwhile = AnswerRooms::take_if_there(rooms, 500);
    EXPECT_EQ(meanwhile.bytes(), 500u);
    EXPECT_EQ(stream.kept(), 4500u);

    held[0].let_go();
    EXPECT_EQ(take(fourth), 0u);
    EXPECT_EQ(take(third), 2000u);
    EXPECT_FALSE(third.waits());
    EXPECT_EQ(take(fourth), 0u);

    AnswerRooms::Place fifth;
    EXPECT_EQ(take(fifth), 0u);
    fourth.leave();
    held[1].let_go();
    EXPECT_EQ(take(fifth), 2000u);
    EXPECT_EQ(rooms->waiting(), 0u);
    EXPECT_EQ(rooms->held(), 3);
}

// A waiter that is not stepped holds up nobody behind it: in whatever order the others are stepped, once a round, the
// room that comes back is theirs within two rounds, in the order they asked; one stepped once a round keeps its place,
// whatever the order of the round; and the one that lost its place asks again at the back.
TEST_F(Rooms, AWaiterThatIsNotSteppedHoldsUpNobody) {
    AnswerRooms::Place first, second, silent, third, fourth;
    EXPECT_EQ(take(first), 2000u);
    EXPECT_EQ(take(second), 2000u);
    EXPECT_EQ(take(silent), 0u);
    EXPECT_EQ(take(third), 0u);
    EXPECT_EQ(take(fourth), 0u);
    held.clear();
    const std::vector<AnswerRooms::Place*> rounds[] = {{&fourth, &third}, {&third, &fourth}, {&fourth, &third}};
    std::vector<AnswerRooms::Place*> given;
    for (const auto& round : rounds)
        for (AnswerRooms::Place* place : round)
            if (place->waits() && take(*place))
                given.push_back(place);
    EXPECT_EQ(given, (std::vector<AnswerRooms::Place*>{&third, &fourth}));
    EXPECT_FALSE(silent.waits());
    EXPECT_EQ(take(silent), 0u);
    EXPECT_TRUE(silent.waits());
    EXPECT_EQ(rooms->waiting(), 1u);
}

// One stepped once a round keeps its place, whatever the order of each round.
TEST_F(Rooms, AWaiterSteppedOnceARoundKeepsItsPlace) {
    AnswerRooms::Place first, second, third, fourth;
    EXPECT_EQ(take(first), 2000u);
    EXPECT_EQ(take(second), 2000u);
    for (int round = 0; round < 6; ++round)
        for (AnswerRooms::Place* place : round % 2 ? std::vector{&third, &fourth} : std::vector{&fourth, &third})
            EXPECT_EQ(take(*place), 0u);
    EXPECT_TRUE(third.waits() && fourth.waits());
    held[0].let_go();
    EXPECT_EQ(take(third), 0u) << "the fourth asked first";
    EXPECT_EQ(take(fourth), 2000u);
}

// Each room gives back what it took once, however often it is let go or moved, and a room given back counts no more.
TEST_F(Rooms, ARoomGivesBackOnce) {
    AnswerRooms::Place place;
    AnswerRooms::Room room = AnswerRooms::take_if_there(rooms, 1000), other = AnswerRooms::take_if_there(rooms, 700);
    AnswerRooms::Room moved = std::move(room);
    room.let_go();
    moved.let_go();
    moved.let_go();
    EXPECT_EQ(stream.kept(), 700u);
    other = AnswerRooms::take_if_there(rooms, 300);
    EXPECT_EQ(stream.kept(), 300u);
    EXPECT_EQ(rooms->held(), 1);
    EXPECT_FALSE(AnswerRooms::take_if_there(rooms, 5000));
}

// While no room is held, nothing would give any back: the first goes on with none when the floor lacks, and one that
// waited behind it goes on in turn.
TEST_F(Rooms, WhileNoRoomIsHeldTheFirstGoesOnWithWhatThereIs) {
    stream.keep(4000);
    AnswerRooms::Place first, second;
    EXPECT_EQ(take(first), 0u);
    EXPECT_FALSE(first.waits());
    EXPECT_EQ(rooms->held(), 0);
    stream.give_back(4000);
    EXPECT_EQ(take(second), 2000u);
}

} // namespace
