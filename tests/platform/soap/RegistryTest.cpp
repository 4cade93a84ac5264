/*
 * Checks the two registries that describe SOAP interfaces and their data types, both keyed by C++
 * type, and the lookup of operations and SOAP actions in a port type. Each registry test fills a
 * registry of its own, so the tests share no state and can run in any order. The two empty Service
 * structs serve as keys that have the same short name, and service() supplies the port type
 * registered under them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/soap/InvocationRegistry.h"
#include "platform/soap/RemotableTypeRegistry.h"

namespace platform::soap {
namespace {

using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

// Two units may declare types of the same name; only the C++ type tells them apart.
namespace first {
struct Service {};
}  // namespace first
namespace second {
struct Service {};
}  // namespace second

// Builds a port type with the single operation Ping. Only the unit varies, so a test can tell by
// it which registration was kept.
PortType service(std::string unit) {
    return {
        .interfaceName = "Service",
        .unit = std::move(unit),
        .soapActionPattern = "urn:Service#%operationName%",
        .operations = {{.name = "Ping"}},
    };
}

TEST(InvocationRegistryTest, KeysPortTypesByTypeAndIgnoresARepeatedRegistration) {
    InvocationRegistry registry;
    registry.registerInterface<first::Service>(service("First"));
    registry.registerInterface<second::Service>(service("Second"));
    registry.registerInterface<first::Service>(service("Repeated"));

    ASSERT_EQ(registry.portTypes().size(), 2u);
    // Entries keep the order of registration, and the first one for a type wins: "Repeated"
    // neither replaces "First" nor adds a third entry.
    EXPECT_EQ(registry.portTypes()[0].unit, "First");
    EXPECT_EQ(registry.portTypes()[1].unit, "Second");
    // Comparing addresses shows that portType() returns the very entry of the list, not a copy.
    EXPECT_EQ(&registry.portType<first::Service>(), &registry.portTypes()[0]);
    EXPECT_EQ(&registry.portType<second::Service>(), &registry.portTypes()[1]);
}

TEST(InvocationRegistryTest, RefusesAnInterfaceNeverRegistered) {
    InvocationRegistry registry;
    registry.registerInterface<first::Service>(service("First"));

    // The registered first::Service must not stand in for its namesake, and the message names the
    // missing type with its namespace.
    EXPECT_THAT([&] { registry.portType<second::Service>(); },
                ThrowsMessage<std::out_of_range>(HasSubstr("second::Service")));
}

TEST(PortTypeTest, ResolvesTheSoapActionOfAnOperationFromItsPattern) {
    const struct {
        std::optional<std::string> pattern;
        std::optional<std::string> action;
    } cases[] = {
        {"urn:Service#%operationName%", "urn:Service#Ping"},
        {"http://tempuri.org/IService/%operationName%", "http://tempuri.org/IService/Ping"},
        {"urn:Service#Fixed", "urn:Service#Fixed"},
        {std::nullopt, std::nullopt},
    };
    // A pattern without the placeholder comes back unchanged, and a port type without a pattern
    // has no action at all, which differs from an empty one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern.value_or("no pattern"));
        PortType portType = service("First");
        portType.soapActionPattern = c.pattern;
        EXPECT_EQ(portType.soapAction("Ping"), c.action);
    }
}

TEST(PortTypeTest, RefusesAnOperationThePortTypeDoesNotCarry) {
    PortType withPattern = service("First");
    PortType withoutPattern = service("First");
    withoutPattern.soapActionPattern.reset();

    // The operation is looked up even when there is no pattern. Otherwise "Pong" would quietly
    // give no action there, just as the valid "Ping" does.
    for (const PortType* portType : {&withPattern, &withoutPattern}) {
        EXPECT_THAT(
            [&] { portType->soapAction("Pong"); },
            ThrowsMessage<std::out_of_range>(HasSubstr("Service of unit First has no operation Pong")));
    }
    EXPECT_THROW(withPattern.operation("Pong"), std::out_of_range);
}

TEST(RemotableTypeRegistryTest, KeysTypesByClassAndIgnoresARepeatedRegistration) {
    // A document-style type and the class of its element share one XML name.
    RemotableTypeRegistry registry;
    registry.registerType<first::Service>(
        {.className = "Service", .xmlName = "Service", .xmlNamespace = "urn:A"});
    registry.registerType<second::Service>(
        {.className = "Service2", .xmlName = "Service", .xmlNamespace = "urn:A"});
    // The class is already known, so this call must change nothing: its className stays "Service"
    // and the list stays at two entries.
    registry.registerType<first::Service>({.className = "Repeated", .xmlName = "Repeated"});

    ASSERT_EQ(registry.types().size(), 2u);
    EXPECT_EQ(registry.type<first::Service>().className, "Service");
    EXPECT_EQ(registry.type<second::Service>().className, "Service2");
    // The second entry has the same XML name and namespace as the first, yet is kept apart,
    // because neither of them is part of the key.
    EXPECT_EQ(registry.types()[1].xmlName, "Service");
}

TEST(RemotableTypeRegistryTest, RefusesAClassNeverRegistered) {
    RemotableTypeRegistry registry;

    EXPECT_THAT([&] { registry.type<second::Service>(); },
                ThrowsMessage<std::out_of_range>(HasSubstr("second::Service")));
}

}  // namespace
}  // namespace platform::soap
