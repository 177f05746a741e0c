module.exports = {
  testEnvironment: 'node',
  roots: ['<rootDir>/test/client'],
  testTimeout: 60000,
};
