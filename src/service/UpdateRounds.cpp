/*
 * Turns the bytes that one round received from the bootloader into decisions and user-facing text
 * for a firmware update. In the wait for the bootloader, isBootloaderWaitOver ends a round early
 * and isBootloaderReady judges it. In the block phase, blockAnswer classifies the round's last
 * byte, and blockRound combines that answer with the page, the round, the silent run and a cancel
 * into the next step, a pause and the labels. The caller keeps the counters round, silentInRow and
 * restarts and passes them in; no function here holds state between calls.
 */
#include "service/UpdateRounds.h"

#include "service/Xmodem.h"

#include <QDir>
#include <QFileInfo>

namespace zuvo {

namespace {

// The bootloader's bytes are reported as signed 8-bit numbers.
QString signedByte(std::uint8_t byte) {
    // For example, 0xFF prints as "-1" and NAK (0x15) prints as "21".
    return QString::number(static_cast<std::int8_t>(byte));
}

// A byte that did not arrive in this round reads as 0 rather than as a stale one.
std::uint8_t byteAt(ReceivedBytes received, std::size_t index) {
    // Callers pass received.size() - 1. On an empty span that wraps to the largest size_t, which
    // is out of range and so reads as 0.
    return index < received.size() ? received[index] : 0;
}

bool lastIs(ReceivedBytes received, std::uint8_t byte) {
    return !received.empty() && received.back() == byte;
}

} // namespace

bool isBootloaderWaitOver(ReceivedBytes received) {
    // Five bytes end the wait even if none of them is 'C' or NAK.
    return received.size() >= 5 || lastIs(received, kXmodemCrcMode) || lastIs(received, kXmodemNak);
}

bool isBootloaderReady(ReceivedBytes received) {
    if (received.empty()) {
        return false;
    }
    // Exactly five bytes count as ready whatever they are. The size check guards index 5. Seven
    // bytes with no 'C' first, sixth or last, and no NAK last, are not ready.
    return lastIs(received, kXmodemCrcMode) || lastIs(received, kXmodemNak) ||
           received.front() == kXmodemCrcMode ||
           (received.size() > 5 && received[5] == kXmodemCrcMode) || received.size() == 5;
}

QString enterFlashModeLabel(unsigned round) {
    return QStringLiteral("Enter Flash-Mode..") + QString::number(round + 1);
}

QString bootloaderGiveUpMessage(ReceivedBytes received) {
    if (received.empty()) {
        return QStringLiteral(" no response from µC (5) 0");
    }
    // For example, three bytes ending in 0xFF give " Wrong response from µC 3:-1".
    return QStringLiteral(" Wrong response from µC ") + QString::number(received.size()) +
           QStringLiteral(":") + signedByte(received.back());
}

BlockAnswer blockAnswer(ReceivedBytes received) {
    if (received.empty()) {
        return BlockAnswer::Silent;
    }
    // Only the last byte counts, so an ACK followed by any other byte does not count as accepted.
    if (received.back() == kXmodemAck) {
        return BlockAnswer::Accepted;
    }
    if (received.back() == kXmodemCrcMode) {
        return BlockAnswer::Restarted;
    }
    return BlockAnswer::Rejected;
}

QString pageLabel(std::uint64_t page, std::uint64_t pages, unsigned round) {
    QString label = QStringLiteral("Page: ") + QString::number(page) + QStringLiteral("/") +
                    QString::number(pages);
    if (round > 0) {
        // Round 0 gives "Page: 3/10" and round 1 gives "Page: 3/10 : 2".
        label += QStringLiteral(" : ") + QString::number(round + 1);
    }
    return label;
}

QString rejectedLabel(ReceivedBytes received) {
    return QStringLiteral("CRC ") + signedByte(byteAt(received, received.size() - 1));
}

QString rejectedGiveUpMessage(ReceivedBytes received, std::uint16_t blockCrc) {
    // The µC side shows its last and its second byte. The PC side shows the CRC's low byte, then
    // its high byte, both unsigned. A blockCrc of 0x1234 prints "52 18".
    return QStringLiteral(" CRC-µC: ") + signedByte(byteAt(received, received.size() - 1)) +
           QStringLiteral(" ") + signedByte(byteAt(received, 1)) + QStringLiteral("   PC :") +
           QString::number(blockCrc & 0xFF) + QStringLiteral(" ") + QString::number(blockCrc >> 8);
}

QString silentGiveUpMessage(ReceivedBytes received) {
    return QStringLiteral(" No response from µC! (1) ") + QString::number(received.size());
}

bool isLastRound(unsigned round, const UpdateLimits& limits) {
    // Rounds count from 0, so with rounds = 1000 the round 999 is the last. With rounds = 0, every
    // round is the last.
    return round + 1 >= limits.rounds;
}

SilentRound silentRound(std::uint64_t page, unsigned round, unsigned silentInRow,
                        const UpdateLimits& limits) {
    SilentRound result;
    result.showNoResponse = page <= 2 || silentInRow >= limits.silentRounds;
    result.giveUp = isLastRound(round, limits);
    return result;
}

bool restartsExhausted(unsigned restarts, const UpdateLimits& limits) {
    // With the default of 10, the tenth restart is the one that exhausts them.
    return restarts >= limits.restarts;
}

QString restartGiveUpMessage(unsigned restarts) {
    return QStringLiteral(" µC restarts the transfer again and again (") +
           QString::number(restarts) + QStringLiteral(") ");
}

BlockRound blockRound(ReceivedBytes received, std::uint64_t page, unsigned round,
                      unsigned silentInRow, std::uint16_t blockCrc, bool cancelled,
                      const UpdateLimits& limits) {
    constexpr int kResendPauseMs = 50;
    constexpr int kAcceptedPauseMs = 200;
    // A cancel turns a rejected round into a give-up at once, whatever the round number.
    const bool last = cancelled || isLastRound(round, limits);
    BlockRound result;
    switch (blockAnswer(received)) {
    case BlockAnswer::Accepted:
        result.next = BlockNext::NextPage;
        result.pauseMs = kAcceptedPauseMs;
        break;
    case BlockAnswer::Restarted:
        result.next = BlockNext::FirstPage;
        // After a restart, the wait is 250 ms before rewinding.
        result.pauseMs = kResendPauseMs + kAcceptedPauseMs;
        break;
    case BlockAnswer::Rejected:
        result.faultLabel = rejectedLabel(received);
        if (last) {
            result.next = BlockNext::GiveUp;
            result.giveUpMessage = rejectedGiveUpMessage(received, blockCrc);
        } else {
            // Here next stays SendAgain, so the same block goes out again after 50 ms.
            result.pauseMs = kResendPauseMs;
        }
        break;
    case BlockAnswer::Silent: {
        // Only a silent round sets silentInRow; every other answer returns 0, which ends the run
        // of silent rounds.
        result.silentInRow = silentInRow + 1;
        const SilentRound silent = silentRound(page, round, result.silentInRow, limits);
        if (silent.showNoResponse) {
            result.faultLabel = QStringLiteral("No Response");
        }
        // A cancel ends the rounds of a later page quietly; the first two pages, and every page
        // at its last round, give up.
        if (cancelled && page > 2) {
            // EndRounds carries no message, though "No Response" may still be set as the label. A
            // silent round that is neither cancelled nor last stays SendAgain with no pause.
            result.next = BlockNext::EndRounds;
        } else if (last) {
            result.next = BlockNext::GiveUp;
            result.giveUpMessage = silentGiveUpMessage(received);
        }
        break;
    }
    }
    return result;
}

QString updateConfirmationText(const UpdateImageFacts& facts) {
    const QString warning = QStringLiteral(
        "ACHTUNG:  Bitte alle Ausgänge abklemmen/ausstecken, um unkontrolliertes Fahren zu "
        "vermeiden! \n"
        "Sind sie sicher das sie eine Update durchführen möchten? \n"
        "\n"
        " Caution:  please disconnect all outputs to make shure, that no unwanted move is "
        "possible! \n"
        " Do you really want to execute the flash update?");
    // The user confirms this file on this port, not an update in general.
    return warning + QStringLiteral("\n\nFile: %1\nSize: %2 bytes, %3 pages of %4 bytes\nPort: %5")
                         .arg(QDir::toNativeSeparators(facts.path))
                         .arg(facts.size)
                         .arg(xmodemPageCount(facts.size))
                         .arg(kXmodemPageSize)
                         .arg(facts.port);
}

QString updateDeliveredText(const QString& path, std::uint64_t size) {
    // Only the file name is shown, not its directory.
    return QStringLiteral("Flash update done: %1, %2 pages delivered to the bootloader")
        .arg(QFileInfo(path).fileName())
        .arg(xmodemPageCount(size));
}

QString updateIncompleteText(const QString& rerun) {
    return QStringLiteral("the image is incomplete, %1 again before using the controller")
        .arg(rerun);
}

} // namespace zuvo
