/*
 * Builds the texts for Windows error codes. DescribeWindowsError gives the code in decimal, or as
 * eight hex digits above 99999, then WinErrorMessage's text after a colon when there is one.
 * BuiltinErrorText is the fallback: a fixed table of common system, network-account and socket
 * codes, with a generic sentence for any other code. StripTrailingLineBreaks trims the line ends
 * that system texts carry.
 */
#include "RiRavLib/WinError.h"

#include "RiRavLib/NumberText.h"

std::string DescribeWindowsError(unsigned long code)
{
    // Large codes are HRESULT-style values whose meaning is in the hex digits.
    std::string text;
    // E.g. 5 gives "Windows error 5", while 268435456 gives "Windows error 0x10000000".
    if (code > 99999)
        text = "Windows error 0x" + HexText(code, 8);
    else
        text = "Windows error " + DecimalText(code);
    // With an empty message the colon is left off too, so the text ends at the number.
    std::string message = WinErrorMessage(code);
    if (!message.empty()) {
        text += ": ";
        text += message;
    }
    return text;
}

std::string BuiltinErrorText(unsigned long code)
{
    // Texts for the codes the installer and its network-facing product meet
    // most; they stand in when the system has no message table entry.
    static const struct {
        unsigned long code;
        const char* text;
    } table[] = {
        {1, "Incorrect function."},
        {2, "The system cannot find the file specified."},
        {3, "The system cannot find the path specified."},
        {4, "The system cannot open the file."},
        {5, "Access is denied."},
        {6, "The handle is invalid."},
        {8, "Not enough storage is available to process this command."},
        {14, "Not enough storage is available to complete this operation."},
        {86, "The specified network password is not correct."},
        {2221, "The user name could not be found."},
        {2226, "This operation is only allowed on the primary domain controller of the domain."},
        {2245, "The password does not meet the password policy requirements. Check the minimum password length, "
               "password complexity and password history requirements."},
        {2351, "This computer name is invalid."},
        {10004, "A blocking operation was interrupted by a call to WSACancelBlockingCall."},
        {10009, "The file handle supplied is not valid."},
        {10013, "An attempt was made to access a socket in a way forbidden by its access permissions."},
        {10014, "The system detected an invalid pointer address in attempting to use a pointer argument in a call."},
        {10022, "An invalid argument was supplied."},
        {10035, "A non-blocking socket operation could not be completed immediately."},
        {10036, "A blocking operation is currently executing."},
        {10037, "An operation was attempted on a non-blocking socket that already had an operation in progress."},
        {10048, "Only one usage of each socket address (protocol/network address/port is normally permitted."},
        {10049, "The requested address is not valid in its context."},
        {10050, "A socket operation encountered a dead network."},
        {10052, "The connection has been broken due to keep-alive activity detecting a failure while the operation "
                "was in progress."},
        {10053, "An established connection was aborted by the software in your host machine."},
        {10054, "An existing connection was forcibly closed by the remote host."},
        {10057, "A request to send or receive data was disallowed because the socket is not connected and (when "
                "sending on a datagram socket using a sendto call no address was supplied."},
        {10058, "A request to send or receive data was disallowed because the socket had already been shut down in "
                "that direction with a previous shutdown call."},
        {10060, "A connection attempt failed because the connected party did not properly respond after a period of "
                "time, or established connection failed because connected host has failed to respond."},
        {10061, "No connection could be made because the target machine actively refused it."},
        {11001, "No such host is known."},
    };
    // A plain search in table order; the first entry with the code wins, so a code listed twice
    // would only ever show its first text.
    for (const auto& entry : table) {
        if (entry.code == code)
            return entry.text;
    }
    // Any code the table lacks, e.g. 7, gives "Error errorCode 7 received.".
    return "Error errorCode " + std::to_string(code) + " received.";
}

void StripTrailingLineBreaks(std::string& text)
{
    // Only the end is trimmed, CR and LF in any order; e.g. "Access is denied.\r\n" becomes
    // "Access is denied.", and a text made only of line breaks becomes empty.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
}
