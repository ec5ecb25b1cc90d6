#include "game/station_rule.h"

namespace {

// Whether the eye looks at target: the cosine between its direction and the
// way to the target is above the tolerance.  Standing on the target looks at
// nothing.
bool looksAt(glm::vec3 eye, glm::vec3 forward, glm::vec3 target) {
    glm::vec3 toTarget = target - eye;
    float length = glm::length(toTarget);
    if (!(length > 0.0f)) return false;
    return glm::dot(forward, toTarget / length) > kLookTolerance;
}

// The middle of the station's panel.
glm::vec3 panelMiddle(const PuzzleStation& station) {
    return station.codeViewPoint + station.codeViewDirection * station.panelDistance;
}

int currentStation(const PuzzleState& state) {
    for (size_t k = 0; k < state.stations.size(); ++k)
        if (!state.stations[k].solved) return static_cast<int>(k);
    return -1;
}

}  // namespace

bool codeViewInReach(const PuzzleStation& station, glm::vec3 eye, glm::vec3 forward) {
    glm::vec2 horizontal(eye.x - station.codeViewPoint.x, eye.z - station.codeViewPoint.z);
    if (!(glm::length(horizontal) < kCodeViewRange)) return false;
    return looksAt(eye, forward, station.codeViewPoint + station.codeViewDirection);
}

bool looksAtPanel(const PuzzleStation& station, glm::vec3 eye, glm::vec3 forward) {
    const glm::vec2 offset(eye.x - station.codeViewPoint.x, eye.z - station.codeViewPoint.z);
    const glm::vec2 axis(station.codeViewDirection.x, station.codeViewDirection.z);
    if (!(glm::length(offset) < kCodeViewRange) || !(glm::length(axis) > 0.0f)) return false;
    if (glm::dot(offset, glm::normalize(axis)) > station.panelDistance) return false;
    const glm::vec3 toMiddle = panelMiddle(station) - eye;
    const float length = glm::length(toMiddle);
    return length > 0.0f && glm::dot(forward, toMiddle / length) > kPanelGlance;
}

bool clueViewInSight(const PuzzleStation& station, glm::vec3 eye, glm::vec3 forward) {
    if (station.clueViews.empty()) return false;
    return looksAt(eye, forward, station.clueViews[station.nextClue].point);
}

int laterClueInSight(const PuzzleStation& station, glm::vec3 eye, glm::vec3 forward) {
    for (size_t c = station.nextClue + 1; c < station.clueViews.size(); ++c)
        if (looksAt(eye, forward, station.clueViews[c].point)) return static_cast<int>(c);
    return -1;
}

StationKeys stationKeys(const PuzzleState& state, glm::vec3 eye, glm::vec3 forward) {
    StationKeys keys;
    keys.station = currentStation(state);
    if (keys.station < 0) return keys;  // no station reacts any more
    const PuzzleStation& station = state.stations[static_cast<size_t>(keys.station)];

    // E leaves a code view from wherever the eye is.  From inside a clue
    // view it opens nothing: the eye could only reach the code view by
    // replacing the saved position, which would leave the player in a
    // sealed room.
    if (state.codeViewActive)
        keys.code = CodeKeyAction::LeaveCodeView;
    else if (!state.clueViewActive && codeViewInReach(station, eye, forward))
        keys.code = CodeKeyAction::OpenCodeView;

    // C means nothing at a station without clues, nor in a code view.
    if (!station.clueViews.empty() && !state.codeViewActive) {
        if (state.clueViewActive)
            keys.clue = ClueKeyAction::LeaveClueView;
        else if (clueViewInSight(station, eye, forward))
            keys.clue = ClueKeyAction::OpenClueView;
    }
    return keys;
}

StationSign stationSign(const PuzzleState& state, glm::vec3 eye, glm::vec3 forward) {
    StationSign sign;
    sign.keys = stationKeys(state, eye, forward);
    sign.station = sign.keys.station;
    if (state.codeViewActive) {
        sign.kind = StationSignKind::CodeView;
        return sign;
    }
    if (state.clueViewActive) {
        sign.kind = StationSignKind::ClueView;
        return sign;
    }
    if (sign.keys.code != CodeKeyAction::None || sign.keys.clue != ClueKeyAction::None) {
        sign.kind = StationSignKind::Keys;
        return sign;
    }
    // No key would act: say why at a panel that is not the current one.
    for (size_t k = 0; k < state.stations.size(); ++k) {
        if (static_cast<int>(k) == sign.keys.station) continue;
        const PuzzleStation& other = state.stations[k];
        if (!codeViewInReach(other, eye, forward)) continue;
        sign.kind = other.solved ? StationSignKind::Done : StationSignKind::Locked;
        sign.station = static_cast<int>(k);
        return sign;
    }
    if (sign.keys.station < 0) return sign;
    const PuzzleStation& current = state.stations[static_cast<size_t>(sign.keys.station)];
    // An eye-piece out of turn: C opens only the next one.
    if (laterClueInSight(current, eye, forward) >= 0) {
        sign.kind = StationSignKind::ClueNotYet;
        sign.clue = static_cast<int>(current.nextClue);
        return sign;
    }
    if (looksAtPanel(current, eye, forward)) {
        const bool aimingWould = codeViewInReach(current, eye, glm::normalize(panelMiddle(current) - eye));
        sign.kind = aimingWould ? StationSignKind::Aim : StationSignKind::StepBack;
    }
    return sign;
}
